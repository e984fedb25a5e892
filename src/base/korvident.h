// The identification texts of the version text. They have a catalogue of their own, so that a
// product built on this tool can be renamed without touching the program's messages.
#pragma once

#include <QString>

QString productTitle();
QString toolTitle();
QString viewerTitle();
QString legalNoticeFirst();
QString legalNoticeSecond();
