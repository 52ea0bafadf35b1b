# Python in the real window: a test page built with the page's own Vite plug-ins (its worker
# script embeds the library), a packed book, and the program's embedded /pyodide/ files.
set(FENN_PYTHON_E2E_PAGE ${CMAKE_CURRENT_BINARY_DIR}/python-e2e-page)
set(FENN_PYTHON_E2E_BOOK ${CMAKE_CURRENT_BINARY_DIR}/python-e2e-book.fenn)
file(GLOB FENN_PYTHON_E2E_DEPS ${PROJECT_SOURCE_DIR}/web/runtime/*.ts ${PROJECT_SOURCE_DIR}/web/runtime/build/*.ts
     ${PROJECT_SOURCE_DIR}/python/*.py ${PROJECT_SOURCE_DIR}/python/fenn/*.py ${PROJECT_SOURCE_DIR}/python/fenn/grade/*.py)
file(GLOB_RECURSE FENN_PYTHON_E2E_BOOK_FILES ${CMAKE_CURRENT_LIST_DIR}/book/*)
add_custom_command(
  OUTPUT ${FENN_PYTHON_E2E_PAGE}/index.html
  COMMAND ${PROJECT_SOURCE_DIR}/web/node_modules/.bin/vite build --config ${CMAKE_CURRENT_LIST_DIR}/vite.config.ts
          --outDir ${FENN_PYTHON_E2E_PAGE}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/page.ts ${CMAKE_CURRENT_LIST_DIR}/bench.ts ${CMAKE_CURRENT_LIST_DIR}/bare.worker.ts
          ${CMAKE_CURRENT_LIST_DIR}/index.html ${CMAKE_CURRENT_LIST_DIR}/vite.config.ts
          ${FENN_PYTHON_E2E_DEPS}
  VERBATIM)
add_custom_command(
  OUTPUT ${FENN_PYTHON_E2E_BOOK}
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/tools/pack-fenn.mjs ${CMAKE_CURRENT_LIST_DIR}/book ${FENN_PYTHON_E2E_BOOK}
  DEPENDS ${FENN_PYTHON_E2E_BOOK_FILES}
  VERBATIM)
add_custom_target(fenn_python_e2e_page DEPENDS ${FENN_PYTHON_E2E_PAGE}/index.html ${FENN_PYTHON_E2E_BOOK})

add_executable(python_window_tests ${CMAKE_CURRENT_LIST_DIR}/python_window_tests.cpp)
target_link_libraries(python_window_tests PRIVATE GTest::gtest_main fenn_shell fenn_runtime fenn_embedded_assets)
target_compile_definitions(python_window_tests PRIVATE FENN_PYTHON_E2E_PAGE="${FENN_PYTHON_E2E_PAGE}"
                           FENN_PYTHON_E2E_BOOK="${FENN_PYTHON_E2E_BOOK}")
add_dependencies(python_window_tests fenn_python_e2e_page)
add_test(NAME e2e.python.window COMMAND xvfb-run -a $<TARGET_FILE:python_window_tests>)
set_tests_properties(e2e.python.window PROPERTIES TIMEOUT 900)
