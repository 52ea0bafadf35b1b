#include "config/context.h"

#include "config/identity.h"

namespace fenn::config {

namespace {

// A 32 x 32 RGBA book mark: a warm page on a dark spine; windows without an icon of their own get it.
Bytes default_icon() {
  Bytes px(32 * 32 * 4, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      auto* p = &px[(y * 32 + x) * 4];
      bool inside = x >= 4 && x < 28 && y >= 3 && y < 29;
      if (!inside) continue;
      bool spine = x < 9;
      p[0] = spine ? 0x3a : 0xfb;
      p[1] = spine ? 0x5a : 0xf8;
      p[2] = spine ? 0x40 : 0xf2;
      p[3] = 0xff;
    }
  return px;
}

}  // namespace

AppContext build_app_context(std::shared_ptr<const AssetSource> assets) {
  AppContext ctx;
  ctx.product_name = std::string(kProductName);
  ctx.version = std::string(kVersion);
  ctx.app_id = std::string(kAppId);
  ctx.package_name = std::string(kPackageName);
  ctx.cli = &cli_table();
  ctx.plugins["cli"] = cli_config();
  for (const auto& c : capabilities()) ctx.capability_ids.push_back(c.identifier);
  resolved_permissions();  // resolve now, on the context thread, not on the first command
  ctx.assets = std::move(assets);
  ctx.window_icon = default_icon();
  return ctx;
}

}  // namespace fenn::config
