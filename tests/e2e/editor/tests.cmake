# The author's window as an author meets it: the real program driven through WebKitWebDriver on a
# copy of the sample's source folder, in a session bus and an Xvfb of its own.
foreach(case author-walk hostile-history editorial-walk editorial-sync marks-bench)
  add_test(NAME EditorWindow.${case}
           COMMAND dbus-run-session -- ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/editor_e2e.py ${case}
                   --program $<TARGET_FILE:fennwold>)
  set_tests_properties(EditorWindow.${case} PROPERTIES TIMEOUT 420 ENVIRONMENT "NO_AT_BRIDGE=1")
endforeach()
