// Notes, glyphs, actions and synchronisations.
//
// A note or a glyph decorates whatever the trace names next, so it is only made pending here;
// the statement that takes it attaches it and appends it after the object it decorates. One
// decoration is pending at a time: a new one replaces the old with a warning, since the trace
// has lost the object the old one was meant for. An action block is drawn as one action, so
// the dispatcher ignores its inner lines and only its nesting is counted; the action is made
// at the outermost end, with the style and link that were pending before the block opened.
#include "reader.h"

#include "definitions.h"
#include "factory.h"
#include "objects.h"
#include "textobjects.h"

#include <QCoreApplication>
#include <QTextCodec>

#include <algorithm>

bool TraceReader::readTextArgument(LineCursor& cursor, TextStatement statement, QString& literal,
                                   TDFDBText*& dbText) {
    literal = QString();
    dbText = nullptr;
    QString text;
    // A string without its closing quote counts as none; the number read then fails on the
    // quote.
    readString(cursor, text, true);
    // Actions and SA take an empty string for no text; BA and SY take it as a text.
    const bool anyString = statement == TextStatement::BA || statement == TextStatement::SY;
    if (anyString ? !text.isNull() : !text.isEmpty()) {
        literal = text;
        return true;
    }
    const bool action = statement == TextStatement::AC || statement == TextStatement::BA;
    uint32_t number;
    if (!readNumber(cursor, number)) {
        readerError(
            action ? QCoreApplication::translate("Error", "neither string nor number for action.")
                   : QCoreApplication::translate("Error",
                                                 "neither string nor number for synchronisation."));
        return false;
    }
    if (!currentBlock) {
        readerError(
            QCoreApplication::translate("Error", "can't retrieve text, no definition block set."));
        return false;
    }
    dbText = currentBlock->findText(static_cast<int>(number));
    if (dbText)
        return true;
    switch (statement) {
    case TextStatement::AC:
        readerError(QCoreApplication::translate(
            "Error", "can't retrieve text id for action in definition block."));
        break;
    case TextStatement::BA:
        readerError(QCoreApplication::translate(
            "Error", "can't retrive text id for action in definition block."));
        break;
    case TextStatement::SA:
    case TextStatement::SY:
        readerError(QCoreApplication::translate(
            "Error", "can't retrieve text id for synchronisation in definition block."));
        break;
    }
    return false;
}

void TraceReader::statementNO(LineCursor& cursor) {
    if (pending.note()) {
        readerWarning(QCoreApplication::translate(
            "Warning", "pending note while reading new one (ignore previous)."));
        pending.discardNote();
    }
    if (pending.glyph()) {
        readerWarning(QCoreApplication::translate(
            "Warning", "pending glyph while reading note (ignore glyph)."));
        pending.discardGlyph();
    }

    QString text;
    TDFDBText* dbText = nullptr;
    QString first;
    readString(cursor, first, true);
    if (!first.isNull()) {
        // Two strings name a codec and then the text in it; the codec decodes only the second.
        codec = QTextCodec::codecForName(first.toUtf8());
        skipBlanks(cursor);
        QString second;
        readString(cursor, second, true);
        const bool found = codec != nullptr;
        codec = nullptr;
        if (second.isEmpty()) {
            text = first;
        } else if (!found) {
            readerError(QCoreApplication::translate("Error", "Unknown text codec '%1'",
                                                    "%1 is the text codec name read from traces")
                            .arg(first));
            return;
        } else {
            text = second;
        }
    } else {
        uint32_t number;
        if (!readNumber(cursor, number))
            return;
        if (!currentBlock) {
            readerError(QCoreApplication::translate(
                "Error", "can't retrieve text, no definition block set."));
            return;
        }
        readString(cursor, text, true);
        dbText = currentBlock->findText(static_cast<int>(number));
        if (!dbText) {
            readerError(QCoreApplication::translate("Error", "can't retrieve static text."));
            return;
        }
    }

    TDFNote* note = objectFactory()->createNote();
    note->dbText = dbText;
    note->setText(text);
    pending.moveStyleAndLinkTo(note);
    stamp(note);
    pending.setNote(note);
}

void TraceReader::statementGL(LineCursor& cursor) {
    if (pending.glyph()) {
        readerWarning(QCoreApplication::translate(
            "Warning", "pending glyph while reading new one (ignore previous)."));
        pending.discardGlyph();
    }
    if (pending.note()) {
        readerWarning(QCoreApplication::translate(
            "Warning", "pending note while reading glyph (ignore note)."));
        pending.discardNote();
    }

    if (!currentBlock) {
        readerError(QCoreApplication::translate("Error", "no definition block set."));
        return;
    }
    if (!currentBlock->config) {
        readerError(QCoreApplication::translate("Error", "definition block without tcf"));
        return;
    }
    uint32_t glyphNumber;
    if (!readNumber(cursor, glyphNumber)) {
        readerError(QCoreApplication::translate("Error", "glyph id must be a number."));
        return;
    }
    TCFGlyph* model = currentBlock->config->findGlyph(static_cast<int>(glyphNumber));
    if (!model) {
        readerError(QCoreApplication::translate("Error", "can't retrieve glyph model"));
        return;
    }
    TDFDBText* dbText = nullptr;
    uint32_t textNumber;
    if (readNumber(cursor, textNumber)) {
        dbText = currentBlock->findText(static_cast<int>(textNumber));
        if (!dbText) {
            readerError(QCoreApplication::translate("Error", "can't retrieve static text."));
            return;
        }
    }
    QString text;
    readString(cursor, text, true);

    TDFGlyph* glyph = objectFactory()->createGlyph();
    glyph->glyphModel = model;
    glyph->block = currentBlock;
    glyph->dbText = dbText;
    glyph->setText(text);
    // A glyph is drawn in its configured form: it takes the pending link, not the style.
    glyph->setLink(pending.link());
    stamp(glyph);
    pending.clearStyleAndLink();
    pending.setGlyph(glyph);
}

void TraceReader::statementAC(LineCursor& cursor) {
    QString text;
    TDFDBText* dbText;
    if (!readTextArgument(cursor, TextStatement::AC, text, dbText))
        return;
    skipBlanks(cursor);
    uint32_t number;
    if (!readNumber(cursor, number))
        return;
    TDFInstance* instance = lifelines.findNamed(static_cast<int>(number));
    if (!instance && number != 0) {
        readerError(QCoreApplication::translate("Error", "can't find instance for action."));
        return;
    }
    makeAction(dbText, instance, text);
}

void TraceReader::makeAction(TDFDBText* dbText, TDFInstance* instance, const QString& text) {
    TDFAction* action = objectFactory()->createAction();
    action->dbText = dbText;
    action->instance = instance;
    action->setText(text);
    pending.moveStyleAndLinkTo(action);
    appendObject(action);
    stamp(action);
}

void TraceReader::statementBA(LineCursor& cursor) {
    actionBlock.dbText = nullptr;
    QString text;
    TDFDBText* dbText;
    if (!readTextArgument(cursor, TextStatement::BA, text, dbText))
        return;
    actionBlock.text = text;
    actionBlock.dbText = dbText;
    skipBlanks(cursor);
    uint32_t number;
    if (!readNumber(cursor, number))
        return;
    actionBlock.instance = lifelines.findNamed(static_cast<int>(number));
    if (!actionBlock.instance && number != 0) {
        readerError(QCoreApplication::translate("Error", "can't find instance for action."));
        return;
    }
    ++actionBlock.depth;
    actionBlock.open = true;
}

void TraceReader::statementEA(LineCursor&) {
    if (--actionBlock.depth > 0)
        return;
    actionBlock.open = false;
    makeAction(actionBlock.dbText, actionBlock.instance, actionBlock.text);
}

TDFSynchronisation* TraceReader::makeSynchronisation(
    TDFDBText* dbText, std::unique_ptr<std::vector<TDFInstance*>> instances, const QString& text) {
    TDFSynchronisation* synchronisation = objectFactory()->createSynchronisation();
    synchronisation->dbText = dbText;
    synchronisation->instances = std::move(instances);
    synchronisation->setText(text);
    pending.moveStyleAndLinkTo(synchronisation);
    appendObject(synchronisation);
    stamp(synchronisation);
    return synchronisation;
}

void TraceReader::statementSA(LineCursor& cursor) {
    QString text;
    TDFDBText* dbText;
    if (!readTextArgument(cursor, TextStatement::SA, text, dbText))
        return;
    auto instances = std::make_unique<std::vector<TDFInstance*>>();
    // Configurations that do not display the world actor synchronise it as a null entry.
    if (currentBlock && currentBlock->config && !currentBlock->config->displayWorldActor)
        instances->push_back(nullptr);
    lifelines.synchronisingAll(clock.now);
    lifelines.forEachKept([&](TDFInstance* instance) {
        if (!instance->deletion) {
            instances->push_back(instance);
        } else if (instance->deletionTime > clock.now) {
            instances->push_back(instance);
            // The clock went back behind a deletion: what this statement means depends on
            // the times of deletions, which the output then writes for every deletion.
            synchronisationsFollowTime = true;
            if (streamed_)
                breakStream();
        }
    });
    if (instances->empty()) {
        readerError(QCoreApplication::translate(
            "Error", "SA whitout instance: no synchronisation created."));
        return;
    }
    TDFSynchronisation* synchronisation = makeSynchronisation(dbText, std::move(instances), text);
    synchronisation->allLifelines = true;
    synchronisation->block = currentBlock;
}

void TraceReader::statementSY(LineCursor& cursor) {
    QString text;
    TDFDBText* dbText;
    if (!readTextArgument(cursor, TextStatement::SY, text, dbText))
        return;
    skipBlanks(cursor);
    auto instances = std::make_unique<std::vector<TDFInstance*>>();
    auto numbers = std::make_unique<std::vector<uint32_t>>();
    uint32_t number;
    while (readNumber(cursor, number)) {
        // Null (no lifeline with that number) stands for the world actor and may repeat.
        TDFInstance* instance = lifelines.findNamed(static_cast<int>(number));
        if (instance &&
            std::find(instances->begin(), instances->end(), instance) != instances->end()) {
            readerError(
                QCoreApplication::translate(
                    "Error", "instance %1 already included into synchronisation.", "%1 is a number")
                    .arg(number));
            continue;
        }
        if (instance && instance->deletion) {
            readerError(
                QCoreApplication::translate(
                    "Error", "instance %1 is destroyed at synchronisation time.", "%1 is a number")
                    .arg(number));
            continue;
        }
        instances->push_back(instance);
        numbers->push_back(number);
    }
    if (instances->empty()) {
        pending.clearStyleAndLink();
        return;
    }
    makeSynchronisation(dbText, std::move(instances), text)->numbers = std::move(numbers);
}
