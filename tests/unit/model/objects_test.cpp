// Trace objects: kinds, casts, initial values and the rules that hold without a definition.
#include "definitions.h"
#include "factory.h"
#include "objects.h"
#include "textobjects.h"
#include "thread.h"

#include "config.h"
#include "style.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks what trace and database objects are straight after creation and what they answer with no
// definition behind them. Two tables drive the cast test: one lists the casts, the other the
// classes with a factory call, the expected kind and the index of the one cast that is their own.
// The tests after it cover initial values, the difference between null and empty strings, and the
// setters that change other state, such as an instance's named flag or a thread's name. Objects
// come from the shared factory, and the test that creates them owns them.
ObjectFactory& factory() {
    return *ObjectFactory::instance();
}

// The casts in slot order, each giving the object back as a TDFObject (or null).
struct Cast {
    // One cast in its plain and its const form. Both results are widened to TDFObject so that
    // casts with different return types fit one table and can be compared with the same pointer.
    const char* name;
    std::function<TDFObject*(TDFObject*)> apply;
    std::function<const TDFObject*(const TDFObject*)> applyConst;
};

// clang-format off
#define CAST(op) {#op, [](TDFObject* o) -> TDFObject* { return o->op(); }, \
                   [](const TDFObject* o) -> const TDFObject* { return o->op(); }}

// The positions are part of the test: toObject must stay at 0 and toTextObject at 1, and ownCast
// in the class table counts from here. A cast inserted in the middle shifts the indexes of those
// behind it.
const Cast casts[] = {
    CAST(toObject),        CAST(toTextObject),      CAST(toNote),
    CAST(toGlyph),         CAST(toAction),          CAST(toSynchronisation),
    CAST(toMessage),       CAST(toMessageCall),     CAST(toMessageReturn),
    CAST(toInstance),      CAST(toInstanceDelete),  CAST(toInstanceDeleteAll),
    CAST(toThreadInfo),    CAST(toExternalTrigger), CAST(toTriggerStart),
    CAST(toTriggerStop),   CAST(toLoopStart),       CAST(toLoopEnd),
    CAST(toDefinitionBlock),
};
// clang-format on

#undef CAST

// Negative, so it never equals a loop index and the class is expected to answer just the general
// casts.
constexpr int NO_OWN_CAST = -1;

struct ClassCase {
    const char* name;
    std::function<TDFObject*()> create;
    // The expected kind is written as a number, so a change in the order of the enumeration makes
    // the test fail.
    int kind;
    int ownCast; // index into casts, or NO_OWN_CAST
    bool isText;
};

// The kind and the cast index follow different orders. TDFAction, for example, has kind 10 but
// cast 4, while TDFSynchronisation has kind 9 and cast 5, so neither column can be derived from
// the other.
const ClassCase classes[] = {
    {"TDFMessage", [] { return factory().createMessage(); }, 1, 6, false},
    {"TDFMessageCall", [] { return factory().createMessageCall(); }, 2, 7, false},
    {"TDFMessageReturn", [] { return factory().createMessageReturn(); }, 3, 8, false},
    {"TDFInstance", [] { return factory().createInstance(); }, 4, 9, false},
    {"TDFInstanceDelete", [] { return factory().createInstanceDelete(); }, 5, 10, false},
    {"TDFInstanceDeleteAll", [] { return factory().createInstanceDeleteAll(); }, 6, 11, false},
    {"TDFNote", [] { return factory().createNote(); }, 7, 2, true},
    {"TDFGlyph", [] { return factory().createGlyph(); }, 8, 3, true},
    {"TDFSynchronisation", [] { return factory().createSynchronisation(); }, 9, 5, true},
    {"TDFAction", [] { return factory().createAction(); }, 10, 4, true},
    {"TDFLoopStart", [] { return factory().createLoopStart(); }, 11, 16, false},
    {"TDFLoopEnd", [] { return factory().createLoopEnd(); }, 12, 17, false},
    {"TDFDefinitionBlock", [] { return factory().createDefinitionBlock(); }, 13, 18, true},
    {"TDFThreadInfo", [] { return factory().createThreadInfo(); }, 14, 12, false},
    {"TDFNewTrace", [] { return factory().createNewTrace(); }, 15, NO_OWN_CAST, false},
    {"TDFTriggerStart", [] { return factory().createTriggerStart(); }, 16, 14, false},
    {"TDFTriggerStop", [] { return factory().createTriggerStop(); }, 17, 15, false},
    {"TDFExternalTrigger", [] { return factory().createExternalTrigger(); }, 18, 13, false},
};

TEST(TDFObjectTest, EveryClassAnswersOnlyItsOwnCasts) {
    for (const ClassCase& c : classes) {
        SCOPED_TRACE(c.name);
        // Owned through the base pointer, so each class is also destroyed through TDFObject.
        std::unique_ptr<TDFObject> object(c.create());
        EXPECT_EQ(static_cast<int>(object->kind), c.kind);
        for (int i = 0; i < int(std::size(casts)); ++i) {
            SCOPED_TRACE(casts[i].name);
            // For TDFNote the casts 0, 1 and 2 answer and the rest give null. TDFMessageCall
            // answers 0 and 7 but not toMessage at 6: the call is a class beside the message here,
            // not a kind of it.
            const bool answers = i == 0 || i == c.ownCast || (i == 1 && c.isText);
            TDFObject* expected = answers ? object.get() : nullptr;
            EXPECT_EQ(casts[i].apply(object.get()), expected);
            EXPECT_EQ(casts[i].applyConst(object.get()), expected);
        }
    }
}

// toNewTrace is not in the cast table, so both of its forms are checked here on the class itself.
TEST(TDFObjectTest, OnlyTheNewTraceCastsToNewTrace) {
    std::unique_ptr<TDFNewTrace> newTrace(factory().createNewTrace());
    EXPECT_EQ(newTrace->toNewTrace(), newTrace.get());
    const TDFNewTrace* constNewTrace = newTrace.get();
    EXPECT_EQ(constNewTrace->toNewTrace(), newTrace.get());
}

// The const forms stay reachable through the derived classes that override a cast.
TEST(TDFObjectTest, ConstCastsThroughDerivedClasses) {
    // In C++ an override in a derived class hides the base overloads of the same name. A class
    // that overrides just the non-const form would make these calls on const pointers fail to
    // compile, so the test guards this at build time as well.
    std::unique_ptr<TDFNote> note(factory().createNote());
    std::unique_ptr<TDFDefinitionBlock> block(factory().createDefinitionBlock());
    std::unique_ptr<TDFMessage> message(factory().createMessage());
    const TDFNote* constNote = note.get();
    const TDFDefinitionBlock* constBlock = block.get();
    const TDFMessage* constMessage = message.get();
    EXPECT_EQ(constNote->toNote(), constNote);
    EXPECT_EQ(constNote->toTextObject(), constNote);
    EXPECT_EQ(constNote->toObject(), constNote);
    EXPECT_EQ(constNote->toGlyph(), nullptr);
    EXPECT_EQ(constBlock->toDefinitionBlock(), constBlock);
    EXPECT_EQ(constBlock->toTextObject(), constBlock);
    EXPECT_EQ(constMessage->toMessage(), constMessage);
    EXPECT_EQ(constMessage->toMessageCall(), nullptr);
}

TEST(TDFObjectTest, DatabaseObjectsContinueTheKinds) {
    // The config and the type come before the objects, so they are still alive when the instance
    // built on the type is destroyed.
    TCFConfig config(QStringLiteral("c"));
    TCFInstanceType type(&config, QStringLiteral("T"));
    std::unique_ptr<TDFDBObject> message(factory().createDBMessage(1, QStringLiteral("m")));
    std::unique_ptr<TDFDBObject> instance(
        factory().createDBInstance(2, &type, QStringLiteral("i")));
    std::unique_ptr<TDFDBObject> text(factory().createDBText(3, QStringLiteral("t")));
    // The general creator takes the kind from its argument, so the plain object reports Text just
    // like one made by createDBText.
    std::unique_ptr<TDFDBObject> plain(
        factory().createDBObject(DefinitionKind::Text, 4, QStringLiteral("p")));
    EXPECT_EQ(message->kind, DefinitionKind::Message);
    EXPECT_EQ(instance->kind, DefinitionKind::Instance);
    EXPECT_EQ(text->kind, DefinitionKind::Text);
    EXPECT_EQ(plain->kind, DefinitionKind::Text);
    EXPECT_EQ(plain->id, 4);
    EXPECT_EQ(plain->name, QStringLiteral("p"));
}

TEST(TDFObjectTest, FactoryIsOneObject) {
    EXPECT_EQ(ObjectFactory::instance(), ObjectFactory::instance());
}

// Most fields start as null, zero or false. The exceptions are the ones to watch: a message starts
// pending, a block starts valid, and a loop path starts empty but not null.
TEST(TDFObjectTest, InitialValues) {
    std::unique_ptr<TDFMessage> message(factory().createMessage());
    EXPECT_EQ(message->style(), nullptr);
    EXPECT_TRUE(message->text().isNull());
    EXPECT_TRUE(message->link().isNull());
    EXPECT_EQ(message->note(), nullptr);
    EXPECT_EQ(message->glyph(), nullptr);
    EXPECT_EQ(message->time, 0u);
    EXPECT_EQ(message->heapSize, 0u);
    EXPECT_TRUE(message->pending);
    EXPECT_EQ(message->source, nullptr);
    EXPECT_EQ(message->model, nullptr);

    std::unique_ptr<TDFInstance> instance(factory().createInstance());
    EXPECT_FALSE(instance->named);
    EXPECT_EQ(instance->instanceId, 0);
    EXPECT_EQ(instance->deletion, nullptr);

    std::unique_ptr<TDFLoopStart> loopStart(factory().createLoopStart());
    EXPECT_TRUE(loopStart->loopPath.isEmpty());
    // isEmpty is true for a null string too, so this second check is what pins down the
    // difference.
    EXPECT_FALSE(loopStart->loopPath.isNull());

    std::unique_ptr<TDFDefinitionBlock> block(factory().createDefinitionBlock());
    EXPECT_TRUE(block->valid);
    EXPECT_FALSE(block->hasId);
    EXPECT_EQ(block->source, nullptr);

    std::unique_ptr<TDFSynchronisation> sync(factory().createSynchronisation());
    EXPECT_EQ(sync->instances, nullptr);
    std::unique_ptr<TDFInstanceDeleteAll> deleteAll(factory().createInstanceDeleteAll());
    EXPECT_EQ(deleteAll->deletedInstances, nullptr);

    std::unique_ptr<TDFThread> thread(factory().createThread());
    // Unlike the loop path, the thread name starts as null, so a thread that was never named can
    // be told from one with an empty name.
    EXPECT_TRUE(thread->name.isNull());
    EXPECT_EQ(thread->threadId, 0);
    EXPECT_EQ(thread->colour, 0);

    std::unique_ptr<TDFSource> source(factory().createSource());
    EXPECT_TRUE(source->fileName.isNull());
    EXPECT_EQ(source->date, 0);
    EXPECT_EQ(source->type, TDFSource::Type::Text);
}

// The out-of-line fields keep what they were given, and a null string stays distinct from an
// empty one, also once another field has made the object allocate its extras.
TEST(TDFObjectTest, RarelySetFieldsKeepNullAndEmptyApart) {
    Style style(QStringLiteral("s"), 3);
    std::unique_ptr<TDFMessage> message(factory().createMessage());
    // The note and glyph stay owned by the test even after they are attached to the message below.
    // They are also destroyed before the message, so its destructor must neither delete them nor
    // read through them.
    std::unique_ptr<TDFNote> note(factory().createNote());
    std::unique_ptr<TDFGlyph> glyph(factory().createGlyph());

    // Storing nulls in a fresh message must leave it looking untouched.
    message->setLink(QString());
    message->setText(QString());
    message->setStyle(nullptr);
    EXPECT_TRUE(message->link().isNull());

    message->setLink(QStringLiteral(""));
    EXPECT_FALSE(message->link().isNull());
    EXPECT_TRUE(message->link().isEmpty());
    // Setting the link alone must not turn the text into an empty string.
    EXPECT_TRUE(message->text().isNull());
    // The empty link also survives the effective lookup, where it counts as a value of its own.
    EXPECT_FALSE(message->effectiveLink().isNull());

    message->setStyle(&style);
    message->setNote(note.get());
    message->setGlyph(glyph.get());
    message->setText(QStringLiteral("f"));
    EXPECT_EQ(message->style(), &style);
    EXPECT_EQ(message->effectiveStyle(), &style);
    EXPECT_EQ(message->note(), note.get());
    EXPECT_EQ(message->glyph(), glyph.get());
    EXPECT_EQ(message->text(), QStringLiteral("f"));
    EXPECT_EQ(message->effectiveText(), QStringLiteral("f"));

    // Setting null again has to clear the stored link, even though the other fields still hold
    // values.
    message->setLink(QString());
    EXPECT_TRUE(message->link().isNull());
}

// The flag follows each call to setText: true for any non-null text, including an empty one, and
// back to false when the text is set to null.
TEST(TDFObjectTest, InstanceIsNamedOnlyByANonNullText) {
    std::unique_ptr<TDFInstance> instance(factory().createInstance());
    instance->setText(QString());
    EXPECT_FALSE(instance->named);
    instance->setText(QStringLiteral(""));
    EXPECT_TRUE(instance->named);
    EXPECT_FALSE(instance->text().isNull());
    instance->setText(QStringLiteral("obj"));
    EXPECT_TRUE(instance->named);
    EXPECT_EQ(instance->effectiveText(), QStringLiteral("obj"));
    instance->setText(QString());
    EXPECT_FALSE(instance->named);
    EXPECT_TRUE(instance->text().isNull());
}

// With no dbInstance attached the effective lookups have nothing to inherit from and must return
// null instead of following the missing pointer.
TEST(TDFObjectTest, ModelessInstanceHasNoStyleOrLinkOfItsOwn) {
    std::unique_ptr<TDFInstance> instance(factory().createInstance());
    EXPECT_EQ(instance->effectiveStyle(), nullptr);
    EXPECT_TRUE(instance->effectiveLink().isNull());
}

TEST(TDFObjectTest, ThreadInfoTextIsItsThreadName) {
    std::unique_ptr<TDFThreadInfo> info(factory().createThreadInfo());
    // There is no thread to name yet, so this text is dropped: it is not kept for later, and
    // text() stays null.
    info->setText(QStringLiteral("main"));
    EXPECT_TRUE(info->effectiveText().isNull());
    EXPECT_TRUE(info->text().isNull());

    std::unique_ptr<TDFThread> thread(factory().createThread());
    info->thread = thread.get();
    // The thread is attached but has no name so far. The "main" given earlier does not reach it.
    EXPECT_TRUE(info->effectiveText().isNull());
    info->setText(QStringLiteral("worker"));
    // With a thread attached, setText writes the name through to the thread and also keeps it in
    // the statement. The effective text shows that shared name, while text() returns the kept one.
    EXPECT_EQ(thread->name, QStringLiteral("worker"));
    EXPECT_EQ(info->effectiveText(), QStringLiteral("worker"));
    // The statement's own name, which it writes back even after a later one renamed the thread.
    EXPECT_EQ(info->text(), QStringLiteral("worker"));
    thread->name = QStringLiteral("renamed");
    EXPECT_EQ(info->text(), QStringLiteral("worker"));
}

// Without a static text the literal is the whole text: the effective and the full text are both
// "hello", with no separating space in front. With neither of them the full text is null.
TEST(TDFObjectTest, TextObjectsWithoutStaticTextUseTheirOwnValues) {
    Style style(QStringLiteral("s"), 1);
    std::unique_ptr<TDFNote> note(factory().createNote());
    EXPECT_TRUE(note->fullText().isNull());
    note->setText(QStringLiteral("hello"));
    note->setLink(QStringLiteral("l"));
    note->setStyle(&style);
    EXPECT_EQ(note->effectiveText(), QStringLiteral("hello"));
    EXPECT_EQ(note->fullText(), QStringLiteral("hello"));
    EXPECT_EQ(note->effectiveLink(), QStringLiteral("l"));
    EXPECT_EQ(note->effectiveStyle(), &style);
}

} // namespace
