# Builds the release ZIP that the in-place update accepts and its "latest.json".
#
#   cmake -DEXE=<Lumivo.exe> -DASSETS=<assets folder> -DPOLICIES=<policies folder> -DOUT=<folder>
#         -DVERSION=<x.y.z> -DSITE=<site address> [-DTIMESTAMP_URL=<RFC 3161 address>]
#         -P release_package.cmake
#
# Beside them it writes the Windows Installer packages for organisations (Lumivo-<version>-x64.msi
# for the machine, Lumivo-<version>-x64-user.msi for one user; see msi_package.cmake) and the
# winget and Scoop manifests. The packaged Lumivo.exe is signed first when a certificate is
# configured (see sign_executable.cmake), then the MSIs that hold it; the built one is left as it
# is. Every artefact is printed with its SHA-256.
#
# The ZIP holds Lumivo.exe, assets/ and lumivo-release-files.txt at its top. The list names every
# file of the release, so that the first update of a hand-unzipped installation removes only
# files that this release put there. Beside them, policies/ holds the Group Policy templates
# (Lumivo.admx, and <language>/Lumivo.adml for en-US and each translation) for administrators:
# neither listed nor ever staged by an update, since they do not belong in an installation.

foreach(required EXE ASSETS POLICIES OUT VERSION SITE)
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

include("${CMAKE_CURRENT_LIST_DIR}/sign_executable.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/package_manifests.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/msi_package.cmake")
if(NOT DEFINED TIMESTAMP_URL)
    set(TIMESTAMP_URL "")
endif()
sign_executable("${content}/Lumivo.exe" "${TIMESTAMP_URL}")

file(GLOB_RECURSE releaseFiles LIST_DIRECTORIES false RELATIVE "${content}" "${content}/*")
list(SORT releaseFiles)
list(JOIN releaseFiles "\n" listText)
file(WRITE "${content}/${listName}" "${listText}\n")

string(REGEX REPLACE "/+$" "" site "${SITE}")
set(homepage "${site}/lumivo")
set(markerFolder "${OUT}/${name}-msi")
file(REMOVE_RECURSE "${markerFolder}")
file(WRITE "${markerFolder}/${LUMIVO_MSI_MARKER_NAME}"
     "Windows Installer installed this copy of Lumivo. Install a newer Lumivo MSI to update it;\n"
     "Lumivo does not update it in place.\n")
set(msi "${OUT}/${name}-x64.msi")
set(userMsi "${OUT}/${name}-x64-user.msi")
write_msi(machine "${content}" "${markerFolder}/${LUMIVO_MSI_MARKER_NAME}" "${VERSION}" "${homepage}"
          "${msi}" msiProductCode)
write_msi(user "${content}" "${markerFolder}/${LUMIVO_MSI_MARKER_NAME}" "${VERSION}" "${homepage}"
          "${userMsi}" userMsiProductCode)
file(REMOVE_RECURSE "${markerFolder}")
sign_executable("${msi}" "${TIMESTAMP_URL}")
sign_executable("${userMsi}" "${TIMESTAMP_URL}")

# Copied only now, so that the list leaves them out.
file(COPY "${POLICIES}/" DESTINATION "${content}/policies")
file(GLOB_RECURSE policyFiles LIST_DIRECTORIES false RELATIVE "${content}" "${content}/policies/*")
list(SORT policyFiles)

# Fixed times and a fixed order make the package, and so its digest, the same for the same files.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "--mtime=2000-01-01 00:00:00"
            ${releaseFiles} ${listName} ${policyFiles}
    WORKING_DIRECTORY "${content}"
    RESULT_VARIABLE zipResult)
if(NOT zipResult EQUAL 0)
    message(FATAL_ERROR "release_package: could not write ${zip}")
endif()

file(SHA256 "${zip}" digest)
file(SHA256 "${msi}" msiDigest)
set(notes "Lumivo ${VERSION}")
set(zipUrl "${site}/lumivo/${name}.zip")
get_filename_component(msiName "${msi}" NAME)
set(msiUrl "${site}/lumivo/${msiName}")
set(manifest "{}")
string(JSON manifest SET "${manifest}" version "\"${VERSION}\"")
string(JSON manifest SET "${manifest}" download_url "\"${homepage}\"")
string(JSON manifest SET "${manifest}" package_url "\"${zipUrl}\"")
string(JSON manifest SET "${manifest}" sha256 "\"${digest}\"")
string(JSON manifest SET "${manifest}" notes "\"${notes}\"")
file(WRITE "${OUT}/latest.json" "${manifest}\n")

write_winget_manifests("${OUT}/winget" "${VERSION}" "${zipUrl}" "${digest}" "${homepage}" "${notes}"
                       "${msiUrl}" "${msiDigest}" "${msiProductCode}"
                       "${LUMIVO_MSI_UPGRADE_CODE_machine}")
file(MAKE_DIRECTORY "${OUT}/scoop")
write_scoop_manifest("${OUT}/scoop/lumivo.json" "${VERSION}" "${zipUrl}" "${digest}" "${homepage}"
                     "${site}/lumivo/latest.json" "${site}/lumivo/Lumivo-$version.zip")

message("Package: ${zip}")
message("SHA-256: ${digest}")
message("MSI (machine): ${msi}, ProductCode {${msiProductCode}}")
message("MSI (user): ${userMsi}, ProductCode {${userMsiProductCode}}")
message("Manifest: ${OUT}/latest.json")
message("${manifest}")
message("winget: ${OUT}/winget")
message("Scoop: ${OUT}/scoop/lumivo.json")
message("Artefacts (SHA-256):")
file(GLOB_RECURSE artefacts LIST_DIRECTORIES false
     "${OUT}/*.zip" "${OUT}/*.msi" "${OUT}/latest.json" "${OUT}/winget/*" "${OUT}/scoop/*")
list(SORT artefacts)
foreach(artefact IN LISTS artefacts)
    file(SHA256 "${artefact}" artefactDigest)
    file(RELATIVE_PATH shown "${OUT}" "${artefact}")
    message("${artefactDigest}  ${shown}")
endforeach()
