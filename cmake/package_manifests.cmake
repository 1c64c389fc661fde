# The package-manager manifests of a release, written beside its ZIP: a winget multi-file manifest
# in <out>/winget and a Scoop manifest in <out>/scoop/lumivo.json. Both install the same ZIP that
# the in-place update takes for one user, so all three name the same address and digest; winget
# also offers the machine-wide MSI.

set(LUMIVO_PACKAGE_ID "Lumivo.Lumivo")
set(LUMIVO_PUBLISHER "Lumivo")
set(LUMIVO_LICENSE "Proprietary")
set(LUMIVO_SHORT_DESCRIPTION "Keeps the computer awake: no sleep, no screen lock, from the tray.")
set(LUMIVO_TAGS awake keep-awake no-sleep screen-lock tray utility)
set(WINGET_MANIFEST_VERSION "1.10.0")

# A YAML scalar in single quotes, so that release notes with ':' or '#' stay text.
function(yaml_quote text outVar)
    string(REPLACE "'" "''" text "${text}")
    string(REPLACE "\n" "\n\n" text "${text}")
    set(${outVar} "'${text}'" PARENT_SCOPE)
endfunction()

function(write_winget_manifests dir version zipUrl zipSha256 homepage notes
                                msiUrl msiSha256 msiProductCode msiUpgradeCode)
    set(schemaBase "https://aka.ms/winget-manifest")
    set(common "PackageIdentifier: ${LUMIVO_PACKAGE_ID}\nPackageVersion: ${version}\n")
    set(tail "ManifestVersion: ${WINGET_MANIFEST_VERSION}\n")
    string(TOUPPER "${zipSha256}" upperSha256)
    string(TOUPPER "${msiSha256}" upperMsiSha256)
    yaml_quote("${notes}" quotedNotes)
    yaml_quote("${LUMIVO_SHORT_DESCRIPTION}" quotedDescription)
    list(TRANSFORM LUMIVO_TAGS PREPEND "- " OUTPUT_VARIABLE tagLines)
    list(JOIN tagLines "\n" tagText)

    file(REMOVE_RECURSE "${dir}")
    file(WRITE "${dir}/${LUMIVO_PACKAGE_ID}.yaml"
        "# yaml-language-server: $schema=${schemaBase}.version.${WINGET_MANIFEST_VERSION}.schema.json\n"
        "${common}DefaultLocale: en-US\nManifestType: version\n${tail}")
    file(WRITE "${dir}/${LUMIVO_PACKAGE_ID}.installer.yaml"
        "# yaml-language-server: $schema=${schemaBase}.installer.${WINGET_MANIFEST_VERSION}.schema.json\n"
        "${common}"
        "Installers:\n"
        "- Architecture: x64\n"
        "  InstallerType: zip\n"
        "  NestedInstallerType: portable\n"
        "  NestedInstallerFiles:\n"
        "  - RelativeFilePath: Lumivo.exe\n"
        "    PortableCommandAlias: lumivo\n"
        "  Scope: user\n"
        "  InstallerUrl: ${zipUrl}\n"
        "  InstallerSha256: ${upperSha256}\n"
        "- Architecture: x64\n"
        "  InstallerType: msi\n"
        "  Scope: machine\n"
        "  InstallerUrl: ${msiUrl}\n"
        "  InstallerSha256: ${upperMsiSha256}\n"
        "  ProductCode: '{${msiProductCode}}'\n"
        "  AppsAndFeaturesEntries:\n"
        "  - UpgradeCode: '{${msiUpgradeCode}}'\n"
        "ManifestType: installer\n${tail}")
    file(WRITE "${dir}/${LUMIVO_PACKAGE_ID}.locale.en-US.yaml"
        "# yaml-language-server: $schema=${schemaBase}.defaultLocale.${WINGET_MANIFEST_VERSION}.schema.json\n"
        "${common}"
        "PackageLocale: en-US\n"
        "Publisher: ${LUMIVO_PUBLISHER}\n"
        "PackageName: Lumivo\n"
        "PackageUrl: ${homepage}\n"
        "License: ${LUMIVO_LICENSE}\n"
        "ShortDescription: ${quotedDescription}\n"
        "Tags:\n${tagText}\n"
        "ReleaseNotes: ${quotedNotes}\n"
        "ManifestType: defaultLocale\n${tail}")
endfunction()

# No "persist": settings and history live in the roaming folder, outside Scoop's app folder.
function(write_scoop_manifest file version zipUrl zipSha256 homepage latestUrl zipUrlPattern)
    set(m "{}")
    string(JSON m SET "${m}" version "\"${version}\"")
    string(JSON m SET "${m}" description "\"${LUMIVO_SHORT_DESCRIPTION}\"")
    string(JSON m SET "${m}" homepage "\"${homepage}\"")
    string(JSON m SET "${m}" license "\"${LUMIVO_LICENSE}\"")
    string(JSON m SET "${m}" url "\"${zipUrl}\"")
    string(JSON m SET "${m}" hash "\"${zipSha256}\"")
    string(JSON m SET "${m}" bin "[[\"Lumivo.exe\", \"lumivo\"]]")
    string(JSON m SET "${m}" shortcuts "[[\"Lumivo.exe\", \"Lumivo\"]]")
    string(JSON m SET "${m}" checkver "{\"url\": \"${latestUrl}\", \"jsonpath\": \"$.version\"}")
    string(JSON m SET "${m}" autoupdate
           "{\"url\": \"${zipUrlPattern}\", \"hash\": {\"url\": \"${latestUrl}\", \"jsonpath\": \"$.sha256\"}}")
    file(WRITE "${file}" "${m}\n")
endfunction()
