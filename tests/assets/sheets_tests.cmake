#Sheet generator : the artwork rendered in - process and held to what each kind
#of region must be(unit), and the generated files in the game folder(integration).
bv_test(sheets_render_test LABEL unit SOURCES ${CMAKE_CURRENT_LIST_DIR} /
        sheets_render_test.cpp ${CMAKE_CURRENT_LIST_DIR} / sheets_test_util.cpp LIBS assetgen_sheets)
    bv_test(sheets_files_test LABEL integration SOURCES ${CMAKE_CURRENT_LIST_DIR} /
            sheets_files_test.cpp ${CMAKE_CURRENT_LIST_DIR} / sheets_test_util.cpp LIBS assetgen_sheets)
