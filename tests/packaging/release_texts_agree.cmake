# Fails when a text that names the release lags behind project(VERSION) or
# the release date: the changelog's top entry, the installer's package file
# name, the version the installer's guide says `Varmet --version` prints and
# the version line the operator's guide shows.
function(require file text)
  file(READ ${SOURCE_DIR}/${file} content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${file} does not name the release: \"${text}\" not found")
  endif()
endfunction()

file(STRINGS ${SOURCE_DIR}/packaging/changelog.in top LIMIT_COUNT 1)
if(NOT top MATCHES "^varmet \\(${VERSION}\\) ")
  message(SEND_ERROR "packaging/changelog.in: the top entry \"${top}\" is not version ${VERSION}")
endif()
require(docs/installer-guide.md "varmet_${VERSION}_amd64.deb")
require(docs/installer-guide.md "`Varmet --version` prints `Varmet ${VERSION}`")
require(docs/operator-guide.md "v.${VERSION}_ ${RELEASE_DATE}")
