# The Debian package, made by CPack's DEB generator from the install rules (tools/make-deb
# runs it with the dependencies).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VENDOR "The Tallos developers")
set(CPACK_PACKAGE_CONTACT "The Tallos developers <tallos@fennick.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tallos developers <tallos@fennick.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.fennick.example/")
# The first line is the synopsis, the rest the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "counting game with friendly block characters
Tallos is a counting game for children aged 3 to 6. Twenty Tallos, block
characters numbered 1 to 20, stand in a row. Tap one and count the little
figures that pop up: each count lights one cube of the Tallo and a narrator
says the number, in English, Spanish, French, Portuguese, German or Korean.
.
It plays with a mouse, a touch screen, the keyboard, a gamepad or a switch
adapter. Grown-ups reach the links and settings only through a gate. Nothing
leaves the device.")
# The dependencies come from tools/make-deb, which runs dpkg-shlibdeps on the program
# itself: CPack's own run first asks `file` about each of the package's 2,700 files,
# which takes a minute.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# A package's files belong to root, whoever builds it; the program is stripped.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_games_dir.cmake)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
