# The desktop session test: its page is the reader's bridge and host layer,
# bundled from TypeScript for the test.
set(FENN_E2E_PAGE_JS ${CMAKE_CURRENT_BINARY_DIR}/desktop-e2e-page.js)
file(GLOB FENN_E2E_PAGE_DEPS ${PROJECT_SOURCE_DIR}/web/shell/*.ts ${PROJECT_SOURCE_DIR}/web/shell/host/*.ts
     ${PROJECT_SOURCE_DIR}/web/records/driver.ts)
add_custom_command(
  OUTPUT ${FENN_E2E_PAGE_JS}
  COMMAND ${PROJECT_SOURCE_DIR}/web/node_modules/.bin/esbuild ${CMAKE_CURRENT_LIST_DIR}/page.ts --bundle --format=esm
          --target=es2022 --log-level=warning --outfile=${FENN_E2E_PAGE_JS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/page.ts ${FENN_E2E_PAGE_DEPS}
  VERBATIM)
add_custom_target(fenn_desktop_e2e_page DEPENDS ${FENN_E2E_PAGE_JS})

add_executable(desktop_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/desktop_e2e_tests.cpp)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(desktop_e2e_tests PRIVATE GTest::gtest fenn_desktop fenn_selftest fenn_runtime PkgConfig::X11)
target_compile_definitions(desktop_e2e_tests PRIVATE FENN_E2E_PAGE="${FENN_E2E_PAGE_JS}" FENN_BINARY_DIR="${PROJECT_BINARY_DIR}"
                           FENNWOLD_PROGRAM="$<TARGET_FILE:fennwold>")
add_dependencies(desktop_e2e_tests fenn_desktop_e2e_page fennwold)
foreach(case DesktopOpen.RunningProgramQueuesAnOpenAndTakesASecondLaunchsBook
             DesktopOpen.OpenStartsTheProgramAndItsBookBecomesTheLaunchBook
             DesktopMenu.LibraryAndOpenBookReachTheMainPageAsTheirEvents
             DesktopMenu.EditItemsWorkOnTheFocusedWebView
             DesktopMenu.AboutShowsTheVersionDataAndTwoCreditLines
             DesktopWindow.ClosingTheLastWindowOfANormalRunExitsZeroAndPrintsNothing
             DesktopHelp.FennwoldHelpChosenTwiceOverTheBusShowsOneHelpWindowWithTheDocument
             DesktopWindow.ClosingTheWindowBeforeTheSelfTestReportsFailsIt)
  add_test(NAME e2e.desktop.${case} COMMAND desktop_e2e_tests --gtest_filter=${case})
  set_tests_properties(e2e.desktop.${case} PROPERTIES TIMEOUT 180)
endforeach()
