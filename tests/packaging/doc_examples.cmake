# Every console example of README.md, CONTRIBUTING.md and docs/*.md runs against
# the built program and must print what it shows. The shim presses Ctrl-C at
# the point an example of an interrupted run shows.
add_library(doc_examples_shim MODULE ${CMAKE_CURRENT_LIST_DIR}/doc_examples_shim.cpp)
target_link_libraries(doc_examples_shim PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
add_test(NAME Docs.ConsoleExamplesPrintWhatTheyShow
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_doc_examples.sh $<TARGET_FILE_DIR:pairconv>
          $<TARGET_FILE:doc_examples_shim> ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md ${PROJECT_SOURCE_DIR}/docs)
pairconv_tests_of_kind(packaging TESTS Docs.ConsoleExamplesPrintWhatTheyShow)
