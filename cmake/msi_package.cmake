# The release's Windows Installer packages, for organisations that deploy with Intune,
# Configuration Manager or Group Policy: one for the whole machine (Program Files, elevated) and
# one for the installing user (%LOCALAPPDATA%\Programs, no elevation), built with wixl (msitools)
# and finished with msibuild for what wixl cannot write. No custom actions.

# Fixed for ever: Windows Installer recognises an older Lumivo of the same scope by them, so that
# a newer MSI replaces it and an older one is refused.
set(LUMIVO_MSI_UPGRADE_CODE_machine "88656FB7-55DA-49D8-9A01-90B54A890E5F")
set(LUMIVO_MSI_UPGRADE_CODE_user "4E04FD8E-ED9C-4575-9532-4EE43D7FDA8C")
# The Start-menu shortcut's identity, which Windows' notifications are tied to.
set(LUMIVO_APP_USER_MODEL_ID "Lumivo.Lumivo")
# Installed beside Lumivo.exe by the MSIs only (never in the ZIP): a copy whose folder holds it
# belongs to Windows Installer and does not update itself (core/services/release_files.h).
set(LUMIVO_MSI_MARKER_NAME "lumivo-msi-install.txt")
set(LUMIVO_DATA_FOLDER_NOTE
    "Uninstalling keeps your settings and history in %APPDATA%\\Lumivo; delete that folder to remove them.")

set(_lumivoRunKey "Software\\Microsoft\\Windows\\CurrentVersion\\Run")
set(_lumivoWxsTemplate "${CMAKE_CURRENT_LIST_DIR}/lumivo.wxs.in")

# The MSI's product code for `version` in `scope`: new for every version, and the same for each
# build of one version, so that the winget manifest can name it.
function(msi_product_code scope version outVar)
    string(UUID code NAMESPACE "${LUMIVO_MSI_UPGRADE_CODE_${scope}}" NAME "Lumivo ${version}"
           TYPE SHA1 UPPER)
    set(${outVar} "${code}" PARENT_SCOPE)
endfunction()

# A Windows Installer identifier (letters, digits, '_' and '.') for a relative file name.
function(_msi_identifier prefix name outVar)
    string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" id "${prefix}${name}")
    set(${outVar} "${id}" PARENT_SCOPE)
endfunction()

# The <Component> elements of the files below `folder`/`relative`, with nested <Directory>
# elements for subfolders; appends the component ids to the list named by `refsVar`.
function(_msi_folder_components scope folder relative indent outVar refsVar)
    set(xml "")
    set(refs ${${refsVar}})
    set(base "${folder}")
    if(NOT relative STREQUAL "")
        set(base "${folder}/${relative}")
    endif()
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${base}" "${base}/*")
    list(SORT entries)
    foreach(entry IN LISTS entries)
        set(name "${entry}")
        if(NOT relative STREQUAL "")
            set(name "${relative}/${entry}")
        endif()
        if(IS_DIRECTORY "${base}/${entry}")
            _msi_identifier("d_" "${name}" dirId)
            _msi_folder_components("${scope}" "${folder}" "${name}" "${indent}  " inner refs)
            string(APPEND xml "${indent}<Directory Id=\"${dirId}\" Name=\"${entry}\">\n${inner}"
                              "${indent}</Directory>\n")
            continue()
        endif()
        _msi_identifier("" "${name}" id)
        file(RELATIVE_PATH source "${_msiSourceRoot}" "${base}/${entry}")
        string(UUID guid NAMESPACE "${LUMIVO_MSI_UPGRADE_CODE_${scope}}" NAME "file ${name}"
               TYPE SHA1 UPPER)
        string(APPEND xml "${indent}<Component Id=\"${id}\" Guid=\"${guid}\" Win64=\"yes\">\n"
                          "${indent}  <File Id=\"${id}\" Source=\"${source}\" KeyPath=\"yes\"/>\n")
        if(name STREQUAL "Lumivo.exe")
            string(APPEND xml
                "${indent}  <Shortcut Id=\"StartMenuShortcut\" Directory=\"ProgramMenuFolder\" Name=\"Lumivo\"\n"
                "${indent}            Description=\"Keeps the computer awake\" Target=\"[#${id}]\" WorkingDirectory=\"INSTALLFOLDER\"/>\n")
        endif()
        string(APPEND xml "${indent}</Component>\n")
        list(APPEND refs "${id}")
    endforeach()
    set(${outVar} "${xml}" PARENT_SCOPE)
    set(${refsVar} ${refs} PARENT_SCOPE)
endfunction()

# The per-user package owns the Run value that Lumivo writes for its user, so that uninstalling
# removes it. Windows Installer can only remove at uninstall what a component wrote, so the
# package rewrites the value it finds at install (kept as it is, through upgrades too), and when
# there is none it deletes the value again right after: see _msi_finish.
function(_msi_run_value_parts scope searchVar componentsVar refsVar)
    set(${searchVar} "" PARENT_SCOPE)
    set(${componentsVar} "" PARENT_SCOPE)
    if(NOT scope STREQUAL "user")
        return()
    endif()
    string(UUID runGuid NAMESPACE "${LUMIVO_MSI_UPGRADE_CODE_user}" NAME "run value" TYPE SHA1 UPPER)
    string(UUID noRunGuid NAMESPACE "${LUMIVO_MSI_UPGRADE_CODE_user}" NAME "no run value" TYPE SHA1 UPPER)
    set(${searchVar}
        "    <Property Id=\"LUMIVORUNVALUE\">\n"
        "      <RegistrySearch Id=\"RunValueSearch\" Root=\"HKCU\" Key=\"${_lumivoRunKey}\" Name=\"Lumivo\" Type=\"raw\"/>\n"
        "    </Property>\n" PARENT_SCOPE)
    set(${componentsVar}
        "          <Component Id=\"RunValue\" Guid=\"${runGuid}\" Win64=\"yes\">\n"
        "            <RegistryValue Root=\"HKCU\" Key=\"${_lumivoRunKey}\" Name=\"Lumivo\" Type=\"string\" Value=\"[LUMIVORUNVALUE]\"/>\n"
        "          </Component>\n"
        "          <Component Id=\"NoRunValue\" Guid=\"${noRunGuid}\" Win64=\"yes\"/>\n" PARENT_SCOPE)
    set(${refsVar} ${${refsVar}} RunValue NoRunValue PARENT_SCOPE)
endfunction()

function(_msibuild msi query)
    execute_process(COMMAND "${MSIBUILD}" "${msi}" -q "${query}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "msi_package: msibuild failed on ${msi}:\n${query}\n${output}")
    endif()
endfunction()

# What wixl cannot write: the shortcut's AppUserModelID and, per user, the Run value's removal.
function(_msi_finish scope msi)
    _msibuild("${msi}" "CREATE TABLE `MsiShortcutProperty` (`MsiShortcutProperty` CHAR(72) NOT NULL, `Shortcut_` CHAR(72) NOT NULL, `PropertyKey` CHAR(0) NOT NULL, `PropVariantValue` CHAR(0) NOT NULL PRIMARY KEY `MsiShortcutProperty`)")
    # PKEY_AppUserModel_ID
    _msibuild("${msi}" "INSERT INTO `MsiShortcutProperty` (`MsiShortcutProperty`, `Shortcut_`, `PropertyKey`, `PropVariantValue`) VALUES ('AppUserModelId', 'StartMenuShortcut', '{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5', '${LUMIVO_APP_USER_MODEL_ID}')")
    if(NOT scope STREQUAL "user")
        return()
    endif()
    # The Run value is no file of the installation: its component is not kept for repairs.
    _msibuild("${msi}" "UPDATE `Component` SET `KeyPath` = '', `Attributes` = 256 WHERE `Component` = 'RunValue'")
    _msibuild("${msi}" "UPDATE `Component` SET `Condition` = 'NOT LUMIVORUNVALUE' WHERE `Component` = 'NoRunValue'")
    _msibuild("${msi}" "CREATE TABLE `RemoveRegistry` (`RemoveRegistry` CHAR(72) NOT NULL, `Root` SHORT NOT NULL, `Key` CHAR(255) NOT NULL LOCALIZABLE, `Name` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `RemoveRegistry`)")
    _msibuild("${msi}" "INSERT INTO `RemoveRegistry` (`RemoveRegistry`, `Root`, `Key`, `Name`, `Component_`) VALUES ('NoRunValue', 1, '${_lumivoRunKey}', 'Lumivo', 'NoRunValue')")
    # Removals after writes, so that a value the package only wrote to own it goes again.
    _msibuild("${msi}" "UPDATE `InstallExecuteSequence` SET `Sequence` = 5010 WHERE `Action` = 'RemoveRegistryValues'")
endfunction()

# Writes `msi` for `scope` (machine or user) from the release folder `content` (Lumivo.exe,
# assets/, the release-files list) and the marker file `marker`; sets `productCodeVar`.
function(write_msi scope content marker version homepage msi productCodeVar)
    find_program(WIXL wixl)
    find_program(MSIBUILD msibuild)
    if(NOT WIXL OR NOT MSIBUILD)
        message(FATAL_ERROR "msi_package: wixl and msibuild are missing (scripts/deps.sh installs them)")
    endif()

    # wixl takes only relative sources, from the folder it runs in.
    get_filename_component(_msiSourceRoot "${msi}" DIRECTORY)
    set(refs "")
    _msi_folder_components("${scope}" "${content}" "" "            " FILES refs)
    _msi_identifier("" "${LUMIVO_MSI_MARKER_NAME}" markerId)
    file(RELATIVE_PATH markerSource "${_msiSourceRoot}" "${marker}")
    string(UUID markerGuid NAMESPACE "${LUMIVO_MSI_UPGRADE_CODE_${scope}}" NAME "marker" TYPE SHA1 UPPER)
    string(APPEND FILES
        "            <Component Id=\"${markerId}\" Guid=\"${markerGuid}\" Win64=\"yes\">\n"
        "              <File Id=\"${markerId}\" Source=\"${markerSource}\" Name=\"${LUMIVO_MSI_MARKER_NAME}\" KeyPath=\"yes\"/>\n"
        "            </Component>\n")
    list(APPEND refs "${markerId}")
    _msi_run_value_parts("${scope}" RUN_VALUE_SEARCH runComponents refs)

    if(scope STREQUAL "machine")
        set(INSTALL_SCOPE perMachine)
        set(INSTALL_FOLDER
            "      <Directory Id=\"ProgramFiles64Folder\">\n"
            "        <Directory Id=\"INSTALLFOLDER\" Name=\"Lumivo\">\n${FILES}"
            "        </Directory>\n"
            "      </Directory>")
    else()
        set(INSTALL_SCOPE perUser)
        set(INSTALL_FOLDER
            "      <Directory Id=\"LocalAppDataFolder\">\n"
            "        <Directory Id=\"UserProgramsFolder\" Name=\"Programs\">\n"
            "          <Directory Id=\"INSTALLFOLDER\" Name=\"Lumivo\">\n${FILES}${runComponents}"
            "          </Directory>\n"
            "        </Directory>\n"
            "      </Directory>")
    endif()
    string(JOIN "" INSTALL_FOLDER ${INSTALL_FOLDER})
    string(JOIN "" RUN_VALUE_SEARCH ${RUN_VALUE_SEARCH})
    list(TRANSFORM refs PREPEND "      <ComponentRef Id=\"" OUTPUT_VARIABLE COMPONENT_REFS)
    list(TRANSFORM COMPONENT_REFS APPEND "\"/>")
    list(JOIN COMPONENT_REFS "\n" COMPONENT_REFS)

    msi_product_code("${scope}" "${version}" PRODUCT_CODE)
    set(UPGRADE_CODE "${LUMIVO_MSI_UPGRADE_CODE_${scope}}")
    set(VERSION "${version}")
    set(PUBLISHER "${LUMIVO_PUBLISHER}")
    set(DESCRIPTION "${LUMIVO_SHORT_DESCRIPTION}")
    file(RELATIVE_PATH ICON "${_msiSourceRoot}" "${content}/assets/lumivo.ico")
    set(DATA_FOLDER_NOTE "${LUMIVO_DATA_FOLDER_NOTE}")
    set(HOMEPAGE "${homepage}")
    configure_file("${_lumivoWxsTemplate}" "${msi}.wxs" @ONLY)

    file(REMOVE "${msi}")
    execute_process(COMMAND "${WIXL}" --arch x64 -o "${msi}" "${msi}.wxs"
                    WORKING_DIRECTORY "${_msiSourceRoot}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT EXISTS "${msi}")
        message(FATAL_ERROR "msi_package: wixl could not build ${msi}:\n${output}")
    endif()
    _msi_finish("${scope}" "${msi}")
    file(REMOVE "${msi}.wxs")
    set(${productCodeVar} "${PRODUCT_CODE}" PARENT_SCOPE)
endfunction()
