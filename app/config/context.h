#pragma once
// The application context: everything the shell is built from, fixed when the program is built.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/assets.h"
#include "config/capabilities.h"
#include "config/cli.h"
#include "config/policy.h"

namespace fenn::config {

struct AppContext {
  std::string product_name;
  std::string version;
  std::string app_id;
  std::string package_name;
  const CliTable* cli = nullptr;
  nlohmann::ordered_json plugins;  // {"cli": the command-line table}
  std::vector<std::string> capability_ids;
  std::shared_ptr<const AssetSource> assets;
  Bytes window_icon;  // 32 x 32 RGBA
};

AppContext build_app_context(std::shared_ptr<const AssetSource> assets);

}  // namespace fenn::config
