# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DLUPDATE=... -DTEMPLATE=... -DDIRS=dir;dir -P MakeTemplate.cmake
# Runs lupdate over the sources into a fresh template. lupdate's parser does not follow a
# nested class defined outside its enclosing class ("struct Outer::Inner {"); it says so for
# each, although no text is lost by it: those notes are dropped, everything else it says is
# shown, and a failure fails the build.
file(REMOVE ${TEMPLATE})
execute_process(
  COMMAND ${LUPDATE} -silent -no-obsolete -locations relative -source-language en
          -extensions cpp,h ${DIRS} -ts ${TEMPLATE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REGEX REPLACE "[^\n]*: Ignoring definition of undeclared qualified class\n" "" err "${err}")
string(STRIP "${out}${err}" said)
if(said)
  message("${said}")
endif()
if(NOT result EQUAL 0 OR NOT EXISTS ${TEMPLATE})
  message(FATAL_ERROR "lupdate failed (${result})")
endif()
