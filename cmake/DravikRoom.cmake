# dravik_room(NAME [SPEED] SOURCES file... [USES room...] [LINKS target...])
#
# Declares one room of the program as the static library dravik_NAME, built from the given
# sources of its own folder. USES names the rooms it builds on (the arrows of the layering);
# LINKS names outside libraries (Qt, libmount). The arrows are written to rooms.txt in the
# build tree, where the room_includes test checks every #include against them.
#
# A release build makes a room small rather than fast: most of the program runs briefly and
# rarely (a click, a few changed rows), and its code pages are most of what it keeps resident
# beside Qt's. SPEED marks a room whose work grows with the input (a store of hundreds of
# thousands of favourites), which keeps the compiler's full speed.
function(dravik_room name)
    cmake_parse_arguments(ROOM "SPEED" "" "SOURCES;USES;LINKS" ${ARGN})
    if(NOT ROOM_SOURCES)
        message(FATAL_ERROR "dravik_room(${name}): no SOURCES")
    endif()
    add_library(dravik_${name} STATIC ${ROOM_SOURCES})
    if(NOT ROOM_SPEED)
        target_compile_options(dravik_${name} PRIVATE $<$<CONFIG:Release>:-Os>)
    endif()
    target_include_directories(dravik_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    set(uses)
    foreach(room ${ROOM_USES})
        list(APPEND uses dravik_${room})
    endforeach()
    target_link_libraries(dravik_${name} PUBLIC ${uses} ${ROOM_LINKS})
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    list(JOIN ROOM_USES " " uses_text)
    set_property(GLOBAL APPEND PROPERTY DRAVIK_ROOM_LINES "${name} ${folder} ${uses_text}")
endfunction()

# Writes the declared rooms, one line each: name, folder, the rooms it uses.
function(dravik_write_rooms file)
    get_property(lines GLOBAL PROPERTY DRAVIK_ROOM_LINES)
    list(JOIN lines "\n" text)
    file(GENERATE OUTPUT ${file} CONTENT "${text}\n")
endfunction()
