# The document tools in the real window: the help viewer from the built page and the print
# edition's view, bundled from TypeScript for the test, with screenshots of both.
set(FENN_DOCUMENTS_PDF_JS ${CMAKE_CURRENT_BINARY_DIR}/documents-pdf-page.js)
set(FENN_DOCUMENTS_HELP_JS ${CMAKE_CURRENT_BINARY_DIR}/documents-help-probe.js)
file(GLOB_RECURSE FENN_DOCUMENTS_PAGE_DEPS ${PROJECT_SOURCE_DIR}/web/documents/*.ts ${PROJECT_SOURCE_DIR}/web/documents/*.tsx)
add_custom_command(
  OUTPUT ${FENN_DOCUMENTS_PDF_JS} ${FENN_DOCUMENTS_HELP_JS}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${PROJECT_SOURCE_DIR}/web/node_modules
          ${PROJECT_SOURCE_DIR}/web/node_modules/.bin/esbuild ${CMAKE_CURRENT_LIST_DIR}/pdf-page.tsx --bundle --format=esm
          --target=es2022 --jsx=automatic --jsx-import-source=preact --log-level=warning --outfile=${FENN_DOCUMENTS_PDF_JS}
  COMMAND ${PROJECT_SOURCE_DIR}/web/node_modules/.bin/esbuild ${CMAKE_CURRENT_LIST_DIR}/help-probe.ts --bundle
          --format=esm --target=es2022 --log-level=warning --outfile=${FENN_DOCUMENTS_HELP_JS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pdf-page.tsx ${CMAKE_CURRENT_LIST_DIR}/help-probe.ts ${FENN_DOCUMENTS_PAGE_DEPS}
  VERBATIM)
add_custom_target(fenn_documents_page DEPENDS ${FENN_DOCUMENTS_PDF_JS} ${FENN_DOCUMENTS_HELP_JS})

fenn_test(documents_window_e2e_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/documents_window_tests.cpp
          LIBS fenn_shell fenn_runtime fenn_testing)
target_compile_definitions(documents_window_e2e_tests PRIVATE FENN_DOCUMENTS_PDF_PAGE="${FENN_DOCUMENTS_PDF_JS}"
                           FENN_DOCUMENTS_HELP_PROBE="${FENN_DOCUMENTS_HELP_JS}")
add_dependencies(documents_window_e2e_tests fenn_documents_page)
