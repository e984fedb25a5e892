/*
 * Looks each text up anew at every call, so a translator installed later takes effect. The English
 * literals are the lookup keys and also the result when no translation matches.
 */
#include "korvident.h"

#include <QCoreApplication>

QString productTitle() {
    return QCoreApplication::translate("KORVIdent", "Quillon Trace Tools");
}

QString toolTitle() {
    return QCoreApplication::translate("KORVIdent", "tracomp");
}

QString viewerTitle() {
    return QCoreApplication::translate("KORVIdent", "tdfview");
}

QString legalNoticeFirst() {
    return QCoreApplication::translate("KORVIdent", "Copyright (c) 2026 the tracomp developers.");
}

QString legalNoticeSecond() {
    return QCoreApplication::translate("KORVIdent", "Distributed under the MIT License.");
}
