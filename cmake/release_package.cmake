# Builds the release ZIP that the in-place update accepts and its "latest.json".
#
#   cmake -DEXE=<Lumivo.exe> -DASSETS=<assets folder> -DOUT=<folder> -DVERSION=<x.y.z>
#         -DSITE=<site address> -P release_package.cmake
#
# The ZIP holds Lumivo.exe, assets/ and lumivo-release-files.txt at its top. The list names every
# file of the release, so that the first update of a hand-unzipped installation removes only
# files that this release put there.

foreach(required EXE ASSETS OUT VERSION SITE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "release_package: -D${required}=... is missing")
    endif()
endforeach()

set(name "Lumivo-${VERSION}")
set(content "${OUT}/${name}")
set(zip "${OUT}/${name}.zip")
set(listName "lumivo-release-files.txt")

file(REMOVE_RECURSE "${content}")
file(REMOVE "${zip}")
file(MAKE_DIRECTORY "${content}")
file(COPY "${EXE}" DESTINATION "${content}")
file(COPY "${ASSETS}/" DESTINATION "${content}/assets")

file(GLOB_RECURSE releaseFiles LIST_DIRECTORIES false RELATIVE "${content}" "${content}/*")
list(SORT releaseFiles)
list(JOIN releaseFiles "\n" listText)
file(WRITE "${content}/${listName}" "${listText}\n")

# Fixed times and a fixed order make the package, and so its digest, the same for the same files.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "--mtime=2000-01-01 00:00:00"
            ${releaseFiles} ${listName}
    WORKING_DIRECTORY "${content}"
    RESULT_VARIABLE zipResult)
if(NOT zipResult EQUAL 0)
    message(FATAL_ERROR "release_package: could not write ${zip}")
endif()

file(SHA256 "${zip}" digest)
string(REGEX REPLACE "/+$" "" site "${SITE}")
set(manifest "{}")
string(JSON manifest SET "${manifest}" version "\"${VERSION}\"")
string(JSON manifest SET "${manifest}" download_url "\"${site}/lumivo\"")
string(JSON manifest SET "${manifest}" package_url "\"${site}/lumivo/${name}.zip\"")
string(JSON manifest SET "${manifest}" sha256 "\"${digest}\"")
string(JSON manifest SET "${manifest}" notes "\"Lumivo ${VERSION}\"")
file(WRITE "${OUT}/latest.json" "${manifest}\n")

message("Package: ${zip}")
message("SHA-256: ${digest}")
message("Manifest: ${OUT}/latest.json")
message("${manifest}")
