// The one creator of trace and database objects.
//
// The reader asks the factory for every object it makes, so it never names a concrete class
// when it creates one, and the classes' constructors are open to the factory alone. One factory
// serves the whole process; it holds no data and lives until the program ends.
#pragma once

#include <QString>

class TCFInstanceType;
class TDFAction;
class TDFDBInstance;
class TDFDBMessage;
class TDFDBObject;
class TDFDBText;
class TDFDefinitionBlock;
class TDFExternalTrigger;
class TDFGlyph;
class TDFInstance;
class TDFInstanceBinding;
class TDFInstanceDelete;
class TDFInstanceDeleteAll;
class TDFLoopEnd;
class TDFLoopStart;
class TDFMessage;
class TDFMessageCall;
class TDFMessageReturn;
class TDFNewTrace;
class TDFNote;
class TDFSynchronisation;
class TDFThreadInfo;
class TDFTriggerStart;
class TDFTriggerStop;
struct TDFSource;
enum class DefinitionKind;
struct TDFThread;

class ObjectFactory {
public:
    // The process-wide factory, created on the first request.
    static ObjectFactory* instance();

    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // Each returns a new object with its initial values; the caller takes ownership.
    virtual TDFNote* createNote();
    virtual TDFGlyph* createGlyph();
    virtual TDFSynchronisation* createSynchronisation();
    virtual TDFAction* createAction();
    virtual TDFLoopStart* createLoopStart();
    virtual TDFLoopEnd* createLoopEnd();
    virtual TDFInstance* createInstance();
    virtual TDFInstanceDelete* createInstanceDelete();
    virtual TDFInstanceDeleteAll* createInstanceDeleteAll();
    virtual TDFMessageReturn* createMessageReturn();
    virtual TDFMessageCall* createMessageCall();
    virtual TDFMessage* createMessage();
    virtual TDFDefinitionBlock* createDefinitionBlock();
    virtual TDFThreadInfo* createThreadInfo();
    virtual TDFThread* createThread();
    virtual TDFNewTrace* createNewTrace();
    virtual TDFInstanceBinding* createInstanceBinding();
    virtual TDFExternalTrigger* createExternalTrigger();
    virtual TDFTriggerStart* createTriggerStart();
    virtual TDFTriggerStop* createTriggerStop();
    virtual TDFSource* createSource();
    virtual TDFDBObject* createDBObject(DefinitionKind kind, int id, const QString& name);
    virtual TDFDBMessage* createDBMessage(int id, const QString& name);
    // type must not be null.
    virtual TDFDBInstance* createDBInstance(int id, TCFInstanceType* type, const QString& name);
    virtual TDFDBText* createDBText(int id, const QString& name);

protected:
    ObjectFactory() = default;
    // Never destroyed through a pointer: the one factory is a static object.
    ~ObjectFactory() = default;
};
