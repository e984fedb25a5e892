// Definition database: link strings, inheritance by the trace objects, block lookups.
#include "definitions.h"
#include "factory.h"
#include "objects.h"
#include "textobjects.h"

#include "config.h"
#include "style.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how definitions and the trace objects that refer to them arrive at a link, style and
// text, and how a definition block looks up its definitions. The fixture starts with a block that
// has no source and no configuration; tests add definitions to it and attach trace objects through
// dbInstance, model or dbText. A link is worked out from the definition, its block and that
// block's source, so several tests vary the order in which these are supplied. Null and empty
// strings give different results throughout. The block owns what is added to it, while trace
// objects belong to the test.
ObjectFactory& factory() {
    return *ObjectFactory::instance();
}

// nullptr stands for the null string, "" for a set but empty one.
QString str(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

std::string show(const QString& s) {
    // QString compares a null and an empty string as equal, so tests that must tell them apart
    // compare this form instead: (null) against a pair of quotes.
    return s.isNull() ? "(null)" : '"' + s.toStdString() + '"';
}

// The member order matters. The type is built from the address of config, so config comes first,
// and block comes last so that it is destroyed before the type and styles its definitions point
// to.
class DefinitionBlockTest : public testing::Test {
protected:
    DefinitionBlockTest()
        : config(QStringLiteral("cfg")), type(&config, QStringLiteral("T")),
          typeStyle(QStringLiteral("type"), 1), ownStyle(QStringLiteral("own"), 2),
          dbStyle(QStringLiteral("db"), 3), block(factory().createDefinitionBlock()) {
        type.style = &typeStyle;
    }

    void setSource(int sourceType, const QString& fileName) {
        // Any earlier source is deleted by the reset, so calling this again in a loop starts from
        // a fresh source with no leftovers.
        block->source.reset(factory().createSource());
        block->source->type = static_cast<TDFSource::Type>(sourceType);
        block->source->fileName = fileName;
    }

    TDFDBInstance* addInstance(int id, const QString& name = QStringLiteral("i")) {
        TDFDBInstance* instance = factory().createDBInstance(id, &type, name);
        // The back pointer is set by hand for instances and texts, and link() needs it to reach
        // the source. For messages addMessage of the block sets it.
        instance->block = block.get();
        // From here the block owns the instance; the returned pointer is valid as long as the
        // block lives and must not be deleted by the test.
        block->addInstance(instance);
        return instance;
    }

    TDFDBText* addText(int id, const QString& text = QStringLiteral("t")) {
        TDFDBText* dbText = factory().createDBText(id, text);
        dbText->block = block.get();
        block->addText(dbText);
        return dbText;
    }

    TDFDBMessage* addMessage(int id) {
        TDFDBMessage* message = factory().createDBMessage(id, QStringLiteral("m"));
        block->addMessage(message);
        return message;
    }

    TCFConfig config;
    TCFInstanceType type;
    Style typeStyle;
    Style ownStyle;
    Style dbStyle;
    std::unique_ptr<TDFDefinitionBlock> block;
};

// One row of link input and result. A null fileName, linkLabel or expected means a null string,
// which differs from "" in both input and result.
struct LinkCase {
    int sourceType;
    const char* fileName;
    int linkNumber;
    const char* linkLabel;
    const char* expected;
};

// Type 1 gives "xrd#", file, "#", label and ignores the number. Type 0 with a positive number
// gives file:number and ignores the label; otherwise a non-null label, even an empty one, is
// appended to the file name, and a null label gives no link at all. So main.c with 0 and "L" gives
// main.cL, but with -5 and no label gives null. Type 2 gives no link whatever the other fields
// hold.
const LinkCase linkCases[] = {
    {1, "model.xrd", 0, "Op1", "xrd#model.xrd#Op1"},
    {1, "model.xrd", 0, nullptr, "xrd#model.xrd#"},
    {1, nullptr, 0, "L", "xrd##L"},
    {1, "model.xrd", 7, "Op1", "xrd#model.xrd#Op1"},
    {0, "main.c", 120, nullptr, "main.c:120"},
    {0, "main.c", 120, "L", "main.c:120"},
    {0, nullptr, 120, nullptr, ":120"},
    {0, "main.c", 0, "L", "main.cL"},
    {0, nullptr, 0, "L", "L"},
    {0, nullptr, 0, "", ""},
    {0, "main.c", 0, nullptr, nullptr},
    {0, "main.c", -5, nullptr, nullptr},
    {2, "main.c", 120, "L", nullptr},
};

TEST_F(DefinitionBlockTest, LinkFromSourceNumberAndLabel) {
    for (const LinkCase& c : linkCases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.sourceType << " file " << show(str(c.fileName)) << " number "
                     << c.linkNumber << " label " << show(str(c.linkLabel)));
        setSource(c.sourceType, str(c.fileName));
        // The id 1 repeats for each row. That does no harm here, as the link is asked of the
        // returned text and not looked up by id.
        TDFDBText* text = addText(1);
        text->linkNumber = c.linkNumber;
        text->linkLabel = str(c.linkLabel);
        EXPECT_EQ(show(text->link()), show(str(c.expected)));
    }
}

TEST_F(DefinitionBlockTest, NoLinkWithoutBlockOrSource) {
    // No block takes this text, so the test has to own it.
    std::unique_ptr<TDFDBText> loose(factory().createDBText(1, QStringLiteral("t")));
    loose->linkLabel = QStringLiteral("L");
    EXPECT_TRUE(loose->link().isNull());

    TDFDBText* text = addText(2);
    text->linkLabel = QStringLiteral("L");
    EXPECT_TRUE(text->link().isNull());
    // Nothing was cached: a source given later yields the link.
    setSource(1, QStringLiteral("f"));
    EXPECT_EQ(text->link(), QStringLiteral("xrd#f#L"));
}

// Before settleLinks a link follows the current label and source; afterwards it keeps the value it
// had at that call, whatever changes later. This covers a full link, a missing one and one made
// from an empty label.
TEST_F(DefinitionBlockTest, LinksFollowTheDefinitionsUntilTheBlockEnds) {
    setSource(0, QStringLiteral("main.c"));
    TDFDBText* text = addText(1);
    TDFDBText* unlinked = addText(2);
    TDFDBText* empty = addText(3);
    // Asking early must not fix the null result, since the label set on the next line has to
    // count.
    EXPECT_TRUE(text->link().isNull());
    text->linkLabel = QStringLiteral("#x");
    EXPECT_EQ(text->link(), QStringLiteral("main.c#x"));
    empty->linkLabel = QStringLiteral("");

    block->settleLinks();
    block->source->fileName = QStringLiteral("other.c");
    text->linkLabel = QStringLiteral("#y");
    unlinked->linkLabel = QStringLiteral("#z");
    empty->linkLabel = QStringLiteral("later");
    EXPECT_EQ(text->link(), QStringLiteral("main.c#x"));
    // A missing link is settled too: the label "#z" that came later does not bring one into being.
    EXPECT_TRUE(unlinked->link().isNull());
    // At settling time the label was empty but not null, so the link was "main.c" plus nothing.
    // Neither other.c nor "later" shows up in it.
    EXPECT_EQ(show(empty->link()), "\"main.c\"");
}

// The instance's own link or style wins over the inherited one. For the link the test is null and
// not empty, so setting "" suppresses the inherited main.c:120.
TEST_F(DefinitionBlockTest, InstanceInheritsLinkAndStyle) {
    setSource(0, QStringLiteral("main.c"));
    TDFDBInstance* dbInstance = addInstance(1);
    dbInstance->linkNumber = 120;
    std::unique_ptr<TDFInstance> instance(factory().createInstance());
    instance->dbInstance = dbInstance;

    EXPECT_EQ(instance->effectiveLink(), QStringLiteral("main.c:120"));
    instance->setLink(QStringLiteral(""));
    EXPECT_EQ(show(instance->effectiveLink()), "\"\"");
    instance->setLink(QStringLiteral("own"));
    EXPECT_EQ(instance->effectiveLink(), QStringLiteral("own"));

    // Without own style: the static instance's, else its type's.
    EXPECT_EQ(instance->effectiveStyle(), &typeStyle);
    dbInstance->style = &dbStyle;
    EXPECT_EQ(instance->effectiveStyle(), &dbStyle);
    instance->setStyle(&ownStyle);
    EXPECT_EQ(instance->effectiveStyle(), &ownStyle);
    // The text is not inherited by instances.
    EXPECT_TRUE(instance->effectiveText().isNull());
}

// With no style on the instance, its definition or the type, the search has to end in null and not
// follow the missing type style.
TEST_F(DefinitionBlockTest, InstanceWithoutAnyStyle) {
    type.style = nullptr;
    std::unique_ptr<TDFInstance> instance(factory().createInstance());
    instance->dbInstance = addInstance(1);
    EXPECT_EQ(instance->effectiveStyle(), nullptr);
}

// The message keeps no copy of what it inherits: the source, label and style are set after the
// model was attached and the first null answers were given, and they still come through.
TEST_F(DefinitionBlockTest, MessageInheritsLinkAndStyleFromItsModel) {
    TDFDBMessage* model = addMessage(3);
    std::unique_ptr<TDFMessage> message(factory().createMessage());
    message->model = model;
    // No source: no inherited link.
    EXPECT_TRUE(message->effectiveLink().isNull());
    EXPECT_EQ(message->effectiveStyle(), nullptr);

    setSource(1, QStringLiteral("model.xrd"));
    model->linkLabel = QStringLiteral("Op1");
    model->style = &dbStyle;
    EXPECT_EQ(message->effectiveLink(), QStringLiteral("xrd#model.xrd#Op1"));
    EXPECT_EQ(message->effectiveStyle(), &dbStyle);
    message->setText(QStringLiteral("f"));
    EXPECT_EQ(message->effectiveText(), QStringLiteral("f"));
}

// Text runs the other way round from link and style. The static text wins over the object's
// literal, while the object's own link and style win over those of the static text.
TEST_F(DefinitionBlockTest, TextObjectsTakeTheStaticText) {
    setSource(1, QStringLiteral("x"));
    TDFDBText* dbText = addText(4, QStringLiteral("static"));
    dbText->style = &dbStyle;
    std::unique_ptr<TDFTextObject> objects[] = {
        std::unique_ptr<TDFTextObject>(factory().createNote()),
        std::unique_ptr<TDFTextObject>(factory().createGlyph()),
        std::unique_ptr<TDFTextObject>(factory().createSynchronisation()),
        std::unique_ptr<TDFTextObject>(factory().createAction()),
    };
    for (auto& object : objects) {
        SCOPED_TRACE(static_cast<int>(object->kind));
        object->dbText = dbText;
        object->setText(QStringLiteral("literal"));
        EXPECT_EQ(object->effectiveText(), QStringLiteral("static"));
        // Nothing set a label, but a source of type 1 gives a link without one, so the inherited
        // link is "xrd#x#" and not null.
        EXPECT_EQ(object->effectiveLink(), QStringLiteral("xrd#x#"));
        EXPECT_EQ(object->effectiveStyle(), &dbStyle);
        object->setLink(QStringLiteral(""));
        object->setStyle(&ownStyle);
        // An empty own link is still an own link and hides the inherited one.
        EXPECT_EQ(show(object->effectiveLink()), "\"\"");
        EXPECT_EQ(object->effectiveStyle(), &ownStyle);
    }
}

struct FullTextCase {
    const char* literal;
    const char* expected;
};

// The full text is the static text, then a space and the literal if the literal is not null. An
// empty literal therefore leaves a trailing space, "static ", while a null one adds nothing.
TEST_F(DefinitionBlockTest, FullTextOfNotesAndGlyphs) {
    const FullTextCase cases[] = {
        {nullptr, "static"},
        {"", "static "},
        {"more", "static more"},
    };
    TDFDBText* dbText = addText(4, QStringLiteral("static"));
    std::unique_ptr<TDFNote> note(factory().createNote());
    std::unique_ptr<TDFGlyph> glyph(factory().createGlyph());
    note->dbText = dbText;
    glyph->dbText = dbText;
    for (const FullTextCase& c : cases) {
        SCOPED_TRACE(show(str(c.literal)));
        note->setText(str(c.literal));
        glyph->setText(str(c.literal));
        EXPECT_EQ(note->fullText(), str(c.expected));
        EXPECT_EQ(glyph->fullText(), str(c.expected));
        // The literal changes the full text only; the effective text stays the static one in all
        // three cases.
        EXPECT_EQ(note->effectiveText(), QStringLiteral("static"));
    }
}

// A block has no definition to inherit from, so what was not set on it stays null.
TEST_F(DefinitionBlockTest, DefinitionBlockKeepsItsOwnValues) {
    block->setText(QStringLiteral("b"));
    EXPECT_EQ(block->effectiveText(), QStringLiteral("b"));
    EXPECT_TRUE(block->effectiveLink().isNull());
    EXPECT_EQ(block->effectiveStyle(), nullptr);
}

// Ids are shared between the kinds on purpose: 4 is an instance and a text, 5 a message and a
// text, 6 a text alone. The general lookup returns the first kind that has the id, while the typed
// lookups see their own kind only, so findText(5) still reaches the text hidden behind message 5.
TEST_F(DefinitionBlockTest, FindAnyByIdLooksAtInstancesThenMessagesThenTexts) {
    TDFDBInstance* instance = addInstance(4);
    addText(4);
    TDFDBMessage* message = addMessage(5);
    TDFDBText* text5 = addText(5);
    TDFDBText* text6 = addText(6);
    EXPECT_EQ(block->findAnyById(4), instance);
    EXPECT_EQ(block->findAnyById(5), message);
    EXPECT_EQ(block->findAnyById(6), text6);
    EXPECT_EQ(block->findAnyById(7), nullptr);
    EXPECT_EQ(block->findText(5), text5);
    EXPECT_EQ(block->findInstance(5), nullptr);
    EXPECT_EQ(block->findMessage(4), nullptr);
}

// Duplicate ids are accepted and the earlier instance or text stays visible. The plain hash tables
// behave the opposite way and find the newest entry.
TEST_F(DefinitionBlockTest, FindGivesTheFirstDeclared) {
    TDFDBInstance* first = addInstance(1, QStringLiteral("first"));
    addInstance(1, QStringLiteral("second"));
    TDFDBText* firstText = addText(2, QStringLiteral("first"));
    addText(2, QStringLiteral("second"));
    EXPECT_EQ(block->findInstance(1), first);
    EXPECT_EQ(block->findText(2), firstText);
}

// Adding the same message again must leave a single entry. A second one would show up in the
// iteration below, and the block owns its messages.
TEST_F(DefinitionBlockTest, AddMessageSetsBlockAndIgnoresRepeats) {
    TDFDBMessage* message = addMessage(9);
    EXPECT_EQ(message->block, block.get());
    block->addMessage(message);
    int count = 0;
    for (TDFDBMessage* m : block->messages) {
        EXPECT_EQ(m, message);
        ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(block->findMessage(9), message);
    EXPECT_EQ(block->messages.bucketCount(), 51u);
}

struct IdsCase {
    std::vector<int> numbers;
    bool matches;
};

// The number of ids given has to equal idLength exactly. With 2 configured, {1, 2, 3} fails
// although its first two numbers agree, and so does the shorter {1}.
TEST_F(DefinitionBlockTest, MatchesIdsNeedsTheConfiguredCount) {
    config.idLength = 2;
    // setConfig sizes ids from idLength, so the length must be set before this call and the ids
    // written after it.
    block->setConfig(&config);
    block->ids[0] = 1;
    block->ids[1] = 2;
    const IdsCase cases[] = {
        {{1, 2}, true}, {{1, 2, 3}, false}, {{1}, false}, {{1, 3}, false}, {{}, false},
    };
    for (const IdsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.numbers));
        EXPECT_EQ(block->matchesIds(c.numbers.data(), int(c.numbers.size())), c.matches);
    }
    EXPECT_EQ(block->idAt(0), 1);
    EXPECT_EQ(block->idAt(1), 2);
    // An index past the end or below zero reads as 0.
    EXPECT_EQ(block->idAt(2), 0);
    EXPECT_EQ(block->idAt(-1), 0);
}

// Without a configuration nothing matches, not even zero numbers. With a configured length of 0,
// zero numbers do match, so having a configuration is a condition of its own.
TEST_F(DefinitionBlockTest, MatchesIdsWithoutConfigurationOrNumbers) {
    const int numbers[] = {1};
    EXPECT_FALSE(block->matchesIds(numbers, 1));
    EXPECT_FALSE(block->matchesIds(numbers, 0));
    EXPECT_EQ(block->idAt(0), 0);

    config.idLength = 0;
    block->setConfig(&config);
    EXPECT_TRUE(block->matchesIds(numbers, 0));
    EXPECT_FALSE(block->matchesIds(numbers, 1));
}

// A configuration set directly, without sizing ids, must not let lookups read past them.
TEST_F(DefinitionBlockTest, IdsReadSafelyWhenConfigSetDirectly) {
    config.idLength = 3;
    block->config = &config;
    const int zeros[] = {0, 0, 0};
    EXPECT_EQ(block->idAt(2), 0);
    // The ids that were never sized read as 0 through idAt, so three zeros match a length of 3.
    EXPECT_TRUE(block->matchesIds(zeros, 3));
}

// The block releases everything it owns; the sanitizer build reports anything left behind.
TEST_F(DefinitionBlockTest, BlockOwnsItsDefinitions) {
    setSource(0, QStringLiteral("main.c"));
    // The super instance is a plain link between two instances of the same block. Both are owned
    // by the block, so each must be freed once.
    addInstance(1)->superInstance = addInstance(2);
    addMessage(3);
    addText(4);
    // Releasing first leaves the fixture's pointer empty, so the block is not deleted a second
    // time at teardown. Deleting through the base pointer has to run the block's own destructor.
    TDFObject* asObject = block.release();
    EXPECT_EQ(asObject->toDefinitionBlock()->findAnyById(3)->kind, DefinitionKind::Message);
    delete asObject;
}

} // namespace
