// Trace objects: one object per event of a dynamic trace.
//
// The rest of the program tells the classes apart by the kind code and by the cast operations
// of TDFCast, never by run-time type information. A trace holds tens of millions of objects, so
// the base object is kept small: the fields that most events leave unset (style, text, link,
// note, glyph) live in one record allocated on the first set, and the kind code comes last so
// that the small fields of the derived classes fill the padding behind it. Values that an
// object may inherit from its definition are read through effectiveText(), effectiveLink() and
// effectiveStyle().
//
// Objects are created only by ObjectFactory. They never own what they point to, except the lists
// named with their fields.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Style;
class TCFThreadState;
class TDFDBInstance;
class TDFDBMessage;
class ObjectFactory;
struct TDFThread;

class TDFObject;
class TDFTextObject;
class TDFNote;
class TDFGlyph;
class TDFAction;
class TDFSynchronisation;
class TDFMessage;
class TDFMessageCall;
class TDFMessageReturn;
class TDFInstance;
class TDFInstanceBinding;
class TDFInstanceDeleteAbstract;
class TDFInstanceDelete;
class TDFInstanceDeleteAll;
class TDFThreadInfo;
class TDFExternalTrigger;
class TDFTriggerStart;
class TDFTriggerStop;
class TDFLoopStart;
class TDFLoopEnd;
class TDFDefinitionBlock;

// Kind codes; loop detection and the reader switch on them, so the numbers are fixed.
enum class ObjectKind : std::uint8_t {
    Object = 0,
    Message = 1,
    MessageCall = 2,
    MessageReturn = 3,
    Instance = 4,
    InstanceDelete = 5,
    InstanceDeleteAll = 6,
    Note = 7,
    Glyph = 8,
    Synchronisation = 9,
    Action = 10,
    LoopStart = 11,
    LoopEnd = 12,
    DefinitionBlock = 13,
    ThreadInfo = 14,
    NewTrace = 15,
    TriggerStart = 16,
    TriggerStop = 17,
    ExternalTrigger = 18,
    // A binding statement for a lifeline that exists already.
    InstanceBinding = 19,
};

// Kinds of the definitions of a block; they continue the numbering of the objects.
enum class DefinitionKind { Message = 101, Instance = 102, Text = 103 };

// The object as one of its classes, or null for another class. Each class overrides its own
// cast; a class that overrides one also brings the const form into scope with a using
// declaration, since an override hides the base's overloads.
class TDFCast {
public:
    virtual TDFObject* toObject();
    virtual TDFTextObject* toTextObject();
    virtual TDFNote* toNote();
    virtual TDFGlyph* toGlyph();
    virtual TDFAction* toAction();
    virtual TDFSynchronisation* toSynchronisation();
    virtual TDFMessage* toMessage();
    virtual TDFMessageCall* toMessageCall();
    virtual TDFMessageReturn* toMessageReturn();
    virtual TDFInstance* toInstance();
    virtual TDFInstanceDelete* toInstanceDelete();
    virtual TDFInstanceDeleteAll* toInstanceDeleteAll();
    virtual TDFThreadInfo* toThreadInfo();
    virtual TDFExternalTrigger* toExternalTrigger();
    virtual TDFTriggerStart* toTriggerStart();
    virtual TDFTriggerStop* toTriggerStop();
    virtual TDFLoopStart* toLoopStart();
    virtual TDFLoopEnd* toLoopEnd();
    virtual TDFDefinitionBlock* toDefinitionBlock();

    const TDFObject* toObject() const { return self()->toObject(); }
    const TDFTextObject* toTextObject() const { return self()->toTextObject(); }
    const TDFNote* toNote() const { return self()->toNote(); }
    const TDFGlyph* toGlyph() const { return self()->toGlyph(); }
    const TDFAction* toAction() const { return self()->toAction(); }
    const TDFSynchronisation* toSynchronisation() const { return self()->toSynchronisation(); }
    const TDFMessage* toMessage() const { return self()->toMessage(); }
    const TDFMessageCall* toMessageCall() const { return self()->toMessageCall(); }
    const TDFMessageReturn* toMessageReturn() const { return self()->toMessageReturn(); }
    const TDFInstance* toInstance() const { return self()->toInstance(); }
    const TDFInstanceDelete* toInstanceDelete() const { return self()->toInstanceDelete(); }
    const TDFInstanceDeleteAll* toInstanceDeleteAll() const {
        return self()->toInstanceDeleteAll();
    }
    const TDFThreadInfo* toThreadInfo() const { return self()->toThreadInfo(); }
    const TDFExternalTrigger* toExternalTrigger() const { return self()->toExternalTrigger(); }
    const TDFTriggerStart* toTriggerStart() const { return self()->toTriggerStart(); }
    const TDFTriggerStop* toTriggerStop() const { return self()->toTriggerStop(); }
    const TDFLoopStart* toLoopStart() const { return self()->toLoopStart(); }
    const TDFLoopEnd* toLoopEnd() const { return self()->toLoopEnd(); }
    const TDFDefinitionBlock* toDefinitionBlock() const { return self()->toDefinitionBlock(); }

protected:
    TDFCast() = default;
    // Objects are destroyed through TDFObject, never through this interface.
    ~TDFCast() = default;

private:
    // The casts do not modify the object; the const forms reuse the virtual ones.
    TDFCast* self() const { return const_cast<TDFCast*>(this); }
};

// An object of the trace.
//
// What the threads that follow the reader may read: once the reader has announced an object
// (tracelistener.h), nothing the fold compares in it changes any more: its kind, its own
// style, link, text, note and glyph, the records it points to, its counts and flags. Later
// statements change only what the fold never reads: a lifeline's deletion, bindings, name,
// link and style (lifelines never compare equal, so the fold reads nothing of one but its
// identity), a message's return, a call's completion. A deletion that names an earlier return
// as its destructor's is kept by the reader beside the return (reader.h).
class TDFObject : public TDFCast {
    // Declared before the public fields so that it sits right behind the vtable pointer.
    struct Extras {
        Style* style = nullptr;
        QString text;
        QString link;
        TDFNote* note = nullptr;
        TDFGlyph* glyph = nullptr;
        // The call that opened a message.
        TDFMessageCall* call = nullptr;
    };
    // The extras of the objects a trace makes by the million come from the object pool too:
    // a streamed trace releases them on other threads than the reader's, which the general
    // allocator pays for at every allocation. Those of lifelines, which may be kept to the
    // end, do not, so as not to keep whole segments of the pool for one record each.
    bool poolsExtras() const;
    // Made on the first rarely set value.
    Extras* extras_ = nullptr;
    const Extras* loadExtras() const { return extras_; }

public:
    using TDFCast::toObject;
    TDFObject* toObject() override;

    virtual ~TDFObject();
    TDFObject(const TDFObject&) = delete;
    // Trace objects come from the object pool (objectpool.h): millions of them of a few sizes.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);
    TDFObject& operator=(const TDFObject&) = delete;

    // Text to show for the object.
    virtual QString effectiveText() const;
    // Link to write or compare: the own link, else the inherited one.
    virtual QString effectiveLink() const;
    // Own style, else the inherited one; may be null.
    virtual Style* effectiveStyle() const;
    // Stores the name or text given in the statement.
    virtual void setText(const QString& text);

    // The own values given in the trace. Null (or a null string) when never set; a string set
    // to an empty text counts as set.
    Style* style() const {
        const Extras* extras = loadExtras();
        return extras ? extras->style : nullptr;
    }
    const QString& text() const {
        const Extras* extras = loadExtras();
        return extras ? extras->text : nullString_;
    }
    const QString& link() const {
        const Extras* extras = loadExtras();
        return extras ? extras->link : nullString_;
    }
    TDFNote* note() const {
        const Extras* extras = loadExtras();
        return extras ? extras->note : nullptr;
    }
    TDFGlyph* glyph() const {
        const Extras* extras = loadExtras();
        return extras ? extras->glyph : nullptr;
    }
    // Inline: the objects a trace makes by the million mostly set neither, which must cost
    // no call. Storing an unset value into an object without extras leaves it without.
    void setStyle(Style* style) {
        if (extras_ || style)
            extras().style = style;
    }
    void setLink(const QString& link) {
        if (extras_ || !link.isNull())
            extras().link = link;
    }
    void setNote(TDFNote* note);
    void setGlyph(TDFGlyph* glyph);

    uint64_t time = 0;
    uint64_t heapSize = 0;

private:
    // What keeps the object while a trace streams through memory (objectholds.h).
    friend class ObjectHolds;
    std::atomic<std::uint32_t> holds_{0};

public:
    // Last, so that derived classes may place small fields in the padding behind it.
    ObjectKind kind;

protected:
    explicit TDFObject(ObjectKind kind);
    // The plain store behind setText, for the overrides that add to it.
    void storeText(const QString& text) {
        if (extras_ || !text.isNull())
            extras().text = text;
    }
    // A message's call and a return's deletion, kept in the record of rarely set fields.
    TDFMessageCall* extrasCall() const {
        const Extras* extras = loadExtras();
        return extras ? extras->call : nullptr;
    }
    void storeCall(TDFMessageCall* call);

private:
    // What text() and link() give an object without extras: made at compile time, so that the
    // fold, which asks at nearly every comparison, tests no guard of a first use.
    static const QString nullString_;
    Extras& extras();
};

// A message between two lifelines, opened by a message statement or by a call.
class TDFMessage : public TDFObject {
public:
    using TDFCast::toMessage;
    TDFMessage* toMessage() override;
    QString effectiveLink() const override;
    Style* effectiveStyle() const override;

    // Cleared when a message statement completes the message of a call.
    bool pending = true;
    // Appended to the trace. A call's message is only once a message statement completes
    // it; the reader releases the others itself.
    bool inTrace = false;
    // It made its target lifeline, which writes it (its creationMessage). Asked of the message,
    // not compared with the lifeline's pointer: in a trace streaming through memory the
    // creating message may be gone and its memory hold a later message to the same lifeline.
    bool createdTarget = false;
    TDFInstance* source = nullptr;
    TDFInstance* target = nullptr;
    TDFDBMessage* model = nullptr;
    TDFMessageReturn* messageReturn = nullptr;
    TDFThread* thread = nullptr;

    // The asynchronous call statement that opened the message, or null. Kept with the rarely
    // set fields: a trace holds millions of messages and few calls.
    TDFMessageCall* call() const { return extrasCall(); }
    void setCall(TDFMessageCall* call);

private:
    friend class ObjectFactory;
    TDFMessage();
};

// An asynchronous call; its message is completed by a later message statement.
class TDFMessageCall : public TDFObject {
public:
    using TDFCast::toMessageCall;
    TDFMessageCall* toMessageCall() override;

    int callId = 0;
    TDFMessage* message = nullptr;
    // What the call statement gave its message, kept here as well: the message statement that
    // completes the call changes the message while the call may be written on another thread.
    // The call's own style is the one it gave its message.
    TDFDBMessage* model = nullptr;
    TDFInstance* sender = nullptr;

private:
    friend class ObjectFactory;
    TDFMessageCall();
};

class TDFMessageReturn : public TDFObject {
public:
    using TDFCast::toMessageReturn;
    TDFMessageReturn* toMessageReturn() override;

    // The statement named the model of its message ("MR 5"), or returned the newest open
    // message ("MR"): a loop's later iterations search again as it did.
    bool namesModel = true;
    // The sender it returns to was then hidden by a newer lifeline of the same number.
    bool sourceHidden = false;
    // A later deletion named it as its destructor's return, and took its time. Set after the
    // return was announced; no thread that follows the reader reads it.
    bool destructor = false;
    TDFMessage* message = nullptr;

private:
    friend class ObjectFactory;
    TDFMessageReturn();
};

// A lifeline. Without dbInstance it is modeless: it appeared only as a message target.
class TDFInstance : public TDFObject {
public:
    using TDFCast::toInstance;
    TDFInstance* toInstance() override;
    QString effectiveLink() const override;
    Style* effectiveStyle() const override;
    // Also records whether the name was given, so that a generated one does not replace it.
    void setText(const QString& text) override;

    // The name in text was given explicitly.
    bool named = false;
    // A newer lifeline took the number: the number no longer names this one.
    bool hidden = false;
    // Deleted long ago, and let go by the reader of a trace streaming through memory; its
    // deletions the reader still keeps (lifelineindex.h).
    bool forgotten = false;
    std::uint16_t deletionsKept = 0;
    int instanceId = 0;
    // Number of this lifeline among those of its dbInstance (or among the modeless ones).
    int occurrence = 0;
    TDFInstanceDeleteAbstract* deletion = nullptr;
    // The time of that deletion, kept here: the deletion may be gone from memory while the
    // lifeline is still named.
    uint64_t deletionTime = 0;
    TDFDBInstance* dbInstance = nullptr;
    TDFMessage* creationMessage = nullptr;
    // The lifeline as the statement that made it left it. Later bindings change the fields
    // above while the lifeline may be written on another thread; the writer writes it where
    // it was made, from these.
    struct Made {
        TDFDBInstance* dbInstance = nullptr;
        bool named = false;
        QString text;
        QString link;
        Style* style = nullptr;
    };
    // Until settleMade, the current values (a lifeline no reader made).
    Made made() const { return made_ ? *made_ : Made{dbInstance, named, text(), link(), style()}; }
    // The static instance's block as made, without copying the rest.
    TDFDefinitionBlock* madeBlock() const;
    // Takes the values the making statement left; kept apart from the object, since most
    // lifelines never change.
    void settleMade() { made_.reset(new Made(made())); }

private:
    std::unique_ptr<const Made> made_;

public:
private:
    friend class ObjectFactory;
    TDFInstance();
};

// A binding statement (NI) for a lifeline that exists already: a modeless one gets its static
// instance, a bound one is bound again, which counts as another occurrence of the static
// instance and may rename it. The lifeline holds the values of its last binding; this object
// holds those of its own statement, so that the output writes each binding where it was read.
// Its own text is the name the statement gave, its own
// link and style those the statement took.
class TDFInstanceBinding : public TDFObject {
public:
    TDFInstance* instance = nullptr;
    TDFDBInstance* dbInstance = nullptr;
    int occurrence = 0;
    // The statement gave a lifeline without static instance its time (which is then time).
    bool stampsInstance = false;

private:
    friend class ObjectFactory;
    TDFInstanceBinding();
};

// What ended a lifeline.
class TDFInstanceDeleteAbstract : public TDFObject {
protected:
    using TDFObject::TDFObject;
};

class TDFInstanceDelete : public TDFInstanceDeleteAbstract {
public:
    using TDFCast::toInstanceDelete;
    TDFInstanceDelete* toInstanceDelete() override;

    TDFInstance* instance = nullptr;
    TDFMessageReturn* messageReturn = nullptr;

private:
    friend class ObjectFactory;
    TDFInstanceDelete();
};

class TDFInstanceDeleteAll : public TDFInstanceDeleteAbstract {
public:
    using TDFCast::toInstanceDeleteAll;
    TDFInstanceDeleteAll* toInstanceDeleteAll() override;

    // The instances the statement deleted, in trace order; owned, null until used.
    std::unique_ptr<std::vector<TDFInstance*>> deletedInstances;

private:
    friend class ObjectFactory;
    TDFInstanceDeleteAll();
};

class TDFLoopStart : public TDFObject {
public:
    using TDFCast::toLoopStart;
    TDFLoopStart* toLoopStart() override;

    unsigned iterations = 0;
    int loopNumber = 0;
    TDFInstance* instance = nullptr;
    TDFLoopEnd* loopEnd = nullptr;
    // First object read after the loop start; the loop end itself for an empty loop.
    TDFObject* firstObject = nullptr;
    // Nesting path such as 1.2; empty, not null, until the reader sets it.
    QString loopPath = QStringLiteral("");
    // The arguments of the time statistics line ("OT time ...") that came right after the
    // statement, null when none did: the loop's durations, kept by a fold of this trace.
    QByteArray times;

private:
    friend class ObjectFactory;
    TDFLoopStart();
};

class TDFLoopEnd : public TDFObject {
public:
    using TDFCast::toLoopEnd;
    TDFLoopEnd* toLoopEnd() override;

    TDFInstance* instance = nullptr;
    TDFLoopStart* loopStart = nullptr;
    // Last object read before the loop end; the loop start for an empty loop.
    TDFObject* lastObject = nullptr;

private:
    friend class ObjectFactory;
    TDFLoopEnd();
};

// A thread statement. Its effective text is the name of its thread; its own text is the name
// the statement gave, if any (null when it gave none), which is what it writes back.
class TDFThreadInfo : public TDFObject {
public:
    using TDFCast::toThreadInfo;
    TDFThreadInfo* toThreadInfo() override;
    QString effectiveText() const override;
    void setText(const QString& text) override;

    int stateId = 0;
    int priority = 0;
    TCFThreadState* threadState = nullptr;
    TDFThread* thread = nullptr;
    // The block selected when it was read: its configuration knows the thread states.
    TDFDefinitionBlock* block = nullptr;

private:
    friend class ObjectFactory;
    TDFThreadInfo();
};

// First object of a trace that a new-trace statement started.
class TDFNewTrace : public TDFObject {
public:
    virtual TDFNewTrace* toNewTrace();
    const TDFNewTrace* toNewTrace() const { return const_cast<TDFNewTrace*>(this)->toNewTrace(); }

    // What the trace before left to this one: the running thread, the colour of the next new
    // thread, the modeless lifelines and the bindings of static instances counted so far,
    // which name the lifelines to come. A reader of the output starts without them, so the
    // output makes them again before its own new-trace statement.
    struct Carried {
        TDFThread* runningThread = nullptr;
        int nextThreadColour = 0;
        int modelessCount = 0;
        std::vector<std::pair<const TDFDBInstance*, int>> occurrences;
        // A model for the statements that count modeless lifelines, a block whose
        // configuration knows the thread states, and a state other than running.
        const TDFDBMessage* anyModel = nullptr;
        const TDFDefinitionBlock* block = nullptr;
        int idleState = -1;
        bool any() const {
            return runningThread || nextThreadColour != 0 || modelessCount != 0 ||
                   !occurrences.empty();
        }
    };
    Carried carried;

private:
    friend class ObjectFactory;
    TDFNewTrace();
};

class TDFExternalTrigger : public TDFObject {
public:
    using TDFCast::toExternalTrigger;
    TDFExternalTrigger* toExternalTrigger() override;

private:
    friend class ObjectFactory;
    TDFExternalTrigger();
};

class TDFTriggerStart : public TDFObject {
public:
    using TDFCast::toTriggerStart;
    TDFTriggerStart* toTriggerStart() override;

    TDFInstance* instance = nullptr;

private:
    friend class ObjectFactory;
    TDFTriggerStart();
};

class TDFTriggerStop : public TDFObject {
public:
    using TDFCast::toTriggerStop;
    TDFTriggerStop* toTriggerStop() override;

    TDFInstance* instance = nullptr;

private:
    friend class ObjectFactory;
    TDFTriggerStop();
};
