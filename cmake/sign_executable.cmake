# Authenticode signing of the release's executable and MSIs with osslsigncode, when a certificate is
# configured: LUMIVO_SIGN_PFX (path of a PKCS#12 file) and LUMIVO_SIGN_PASSWORD in the
# environment. The password is neither printed nor kept: osslsigncode reads it from a file that
# only the owner can read, in a folder only the owner can enter, removed as soon as it has signed,
# so that it never shows on a command line.

# Signs `exe` (an executable or an MSI) in place; `timestampUrl` (RFC 3161) may be blank for no
# timestamp.
function(sign_executable exe timestampUrl)
    get_filename_component(name "${exe}" NAME)
    set(pfx "$ENV{LUMIVO_SIGN_PFX}")
    if(pfx STREQUAL "")
        message("Signing: no certificate (LUMIVO_SIGN_PFX is not set); ${name} is NOT signed")
        return()
    endif()
    if(NOT EXISTS "${pfx}")
        message(FATAL_ERROR "sign_executable: the certificate ${pfx} does not exist")
    endif()
    find_program(OSSLSIGNCODE osslsigncode)
    if(NOT OSSLSIGNCODE)
        message(FATAL_ERROR "sign_executable: osslsigncode is missing (scripts/deps.sh installs it)")
    endif()

    string(RANDOM LENGTH 12 suffix)
    set(secretDir "${exe}.signing-${suffix}")
    set(passwordFile "${secretDir}/password")
    file(MAKE_DIRECTORY "${secretDir}")
    file(CHMOD "${secretDir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    file(TOUCH "${passwordFile}")
    file(CHMOD "${passwordFile}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
    file(WRITE "${passwordFile}" "$ENV{LUMIVO_SIGN_PASSWORD}")

    set(timestamp "")
    if(NOT timestampUrl STREQUAL "")
        set(timestamp -ts "${timestampUrl}")
    endif()
    execute_process(
        COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "${pfx}" -readpass "${passwordFile}" -h sha256
                -n Lumivo ${timestamp} -in "${exe}" -out "${exe}.signed"
        RESULT_VARIABLE signResult
        OUTPUT_VARIABLE signOutput
        ERROR_VARIABLE signOutput)
    file(REMOVE_RECURSE "${secretDir}")
    if(NOT signResult EQUAL 0)
        file(REMOVE "${exe}.signed")
        message(FATAL_ERROR "sign_executable: osslsigncode could not sign ${exe}:\n${signOutput}")
    endif()
    file(RENAME "${exe}.signed" "${exe}")
    message("Signing: ${name} signed with ${pfx}")
endfunction()
