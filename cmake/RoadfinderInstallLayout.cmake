# Where everything is installed (GNUInstallDirs), and where the programs look for their private
# helpers at run time: a path relative to the program's own folder, so an installed tree works
# wherever it is put and no binary carries the path it was built in.
include(GNUInstallDirs)

set(ROADFINDER_APP_ID io.github.roadfinder.roadfinder)
set(ROADFINDER_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/roadfinder)
set(ROADFINDER_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/roadfinder)
file(RELATIVE_PATH ROADFINDER_HELPER_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/roadfinder)
file(RELATIVE_PATH ROADFINDER_MODULE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/roadfinder)

# The build tree has the same shape: every program is built one folder below its top (app/, cli/,
# tests/, bench/, fuzz/), which stands in for bin/, so the same relative lookup finds the helpers.
foreach(kind HELPER MODULE)
  get_filename_component(ROADFINDER_BUILD_${kind}_DIR
                         ${PROJECT_BINARY_DIR}/bin/${ROADFINDER_${kind}_FROM_BIN} ABSOLUTE)
  string(FIND "${ROADFINDER_BUILD_${kind}_DIR}/" "${PROJECT_BINARY_DIR}/" inside)
  if(NOT inside EQUAL 0)
    message(FATAL_ERROR "The install directories put the private helpers outside the prefix "
                        "(${ROADFINDER_${kind}_FROM_BIN} from bin); keep them under it.")
  endif()
endforeach()

# The private helpers' file names: the targets that make them and the code that finds them
# (launch/install_layout.cpp) both take them from here.
set(ROADFINDER_MDB_READER_NAME roadfinder-mdb-reader)
set(ROADFINDER_PICTURE_MODULE_NAME roadfinder-picture)
set(ROADFINDER_SQL_MODULE_NAME roadfinder-sql)
