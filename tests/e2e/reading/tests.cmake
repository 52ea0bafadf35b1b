# The reading window test: the content renderer with the built page's style sheets and faces in a
# real WebKitGTK window, bundled from TypeScript for the test.
set(FENN_READING_PAGE_JS ${CMAKE_CURRENT_BINARY_DIR}/reading-page.js)
file(GLOB_RECURSE FENN_READING_PAGE_DEPS ${PROJECT_SOURCE_DIR}/web/reader/*.ts ${PROJECT_SOURCE_DIR}/web/reader/*.tsx
     ${PROJECT_SOURCE_DIR}/web/i18n/*.ts ${PROJECT_SOURCE_DIR}/web/shell/*.ts ${PROJECT_SOURCE_DIR}/web/shell/*.tsx
     ${PROJECT_SOURCE_DIR}/web/review-mode/*.ts ${PROJECT_SOURCE_DIR}/web/review-mode/*.tsx
     ${PROJECT_SOURCE_DIR}/web/editorial/*.ts)
add_custom_command(
  OUTPUT ${FENN_READING_PAGE_JS}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${PROJECT_SOURCE_DIR}/web/node_modules
          ${PROJECT_SOURCE_DIR}/web/node_modules/.bin/esbuild ${CMAKE_CURRENT_LIST_DIR}/page.tsx --bundle --format=esm
          --target=es2022 --jsx=automatic --jsx-import-source=preact --log-level=warning --outfile=${FENN_READING_PAGE_JS}
          # The style sheets the modules import are the built page's; the bundle's own copy is not used.
          --loader:.woff2=empty --loader:.woff=empty --loader:.ttf=empty
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/page.tsx ${CMAKE_CURRENT_LIST_DIR}/answering.tsx ${CMAKE_CURRENT_LIST_DIR}/figures.tsx
          ${CMAKE_CURRENT_LIST_DIR}/review-copy.tsx
          ${CMAKE_CURRENT_LIST_DIR}/showcase.json
          ${FENN_READING_PAGE_DEPS}
  VERBATIM)
add_custom_target(fenn_reading_page DEPENDS ${FENN_READING_PAGE_JS})

# Each case shows up to fourteen long chapters, one window after another, and takes two cores (the
# test and its web process): a parallel run counts it as two, and its own deadlines end it first.
# A saved figure is read back with librsvg, a renderer other than the page's.
pkg_check_modules(FENN_READING_SVG REQUIRED IMPORTED_TARGET librsvg-2.0 gdk-pixbuf-2.0 cairo)
fenn_test(reading_window_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/reading_window_tests.cpp LIBS fenn_shell fenn_runtime fenn_testing
          PkgConfig::FENN_READING_SVG TIMEOUT 420 PROCESSORS 2)
target_compile_definitions(reading_window_tests PRIVATE FENN_READING_PAGE="${FENN_READING_PAGE_JS}")
add_dependencies(reading_window_tests fenn_reading_page)
