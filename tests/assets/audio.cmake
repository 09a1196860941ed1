# Checks of the generated effects, music, jingles and menu loop (data from BV_GAME_DIR).
bv_test(audio_effects_test LABEL integration SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_effects_test.cpp)
bv_test(audio_music_test LABEL oracle SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_music_test.cpp)
bv_test(docs_help_test LABEL integration SOURCES ${CMAKE_CURRENT_LIST_DIR}/docs_help_test.cpp LIBS game_platform)
bv_test(audio_determinism_test LABEL integration SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_determinism_test.cpp)
target_compile_definitions(audio_determinism_test PRIVATE BV_ASSETGEN="$<TARGET_FILE:assetgen>")
add_dependencies(audio_determinism_test assetgen)
bv_test(audio_score_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_score_test.cpp ${PROJECT_SOURCE_DIR}/tools/assetgen/music/score.cpp
          ${PROJECT_SOURCE_DIR}/tools/assetgen/music/synth.cpp ${PROJECT_SOURCE_DIR}/tools/assetgen/sound/dsp.cpp)
target_include_directories(audio_score_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/assetgen)
bv_test(audio_pieces_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_pieces_test.cpp ${PROJECT_SOURCE_DIR}/tools/assetgen/music/pieces.cpp
          ${PROJECT_SOURCE_DIR}/tools/assetgen/music/score.cpp ${PROJECT_SOURCE_DIR}/tools/assetgen/music/synth.cpp
          ${PROJECT_SOURCE_DIR}/tools/assetgen/sound/dsp.cpp)
target_include_directories(audio_pieces_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/assetgen)
