#pragma once
// The style sheet and script libraries of the audit script page, stored in
// the program under their resource names and read back as text.
#include "platform/rtl/exceptions.h"
#include <QString>

VORN_DECLARE_EXCEPTION(EResNotFound, Exception)

// The resource names, in page order: the style sheet, then the seven scripts
// in the order they load.
inline constexpr const char* AuditPageStyleResource = "COR_BOOTSTRAP_CSS";
inline constexpr const char* AuditPageScriptResources[] = {
    "COR_JQUERY_JS",  "COR_POPPER_JS",        "COR_BOOTSTRAP_JS",  "COR_BLUEBIRD_JS",
    "COR_CHART_JS",   "COR_SIGNATURE_PAD_JS", "COR_HTML_2_PDF_JS",
};

// The named resource as text (EResNotFound when the program holds none of
// that name): see TextWithCrLfLines.
QString LoadResourceText(const QString& name);

// UTF-8 bytes as text, a leading byte-order mark skipped, split into lines
// at CR LF, LF or CR and joined again with CR LF, a CR LF after the last
// line too ("" stays "").
QString TextWithCrLfLines(const QByteArray& utf8);
