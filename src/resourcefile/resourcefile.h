// The resource-file library: a configuration file read into a tree of typed nodes.
//
// Every value of the file becomes a node that knows its name (empty for a list element), its
// type code, the file it was read from and its line and column. The nodes of one group or list
// are siblings in file order, linked through next(); the entries of an included file are
// siblings of the entries around the include. The configuration loader only walks the tree.
//
// Ownership: a group or list owns its content, and read() hands its caller the whole top-level
// chain, released with ResourceNode::deleteChain().
#pragma once

#include <QString>

#include <memory>

class ResourceGroup;
class ResourceList;
class ResourceInt;
class ResourceBoolean;
class ResourceRGB;
class ResourceString;
class ResourceIdentifier;

// A colour of three integers.
struct RGBValue {
    RGBValue() = default;
    RGBValue(int red, int green, int blue) : red(red), green(green), blue(blue) {}
    bool operator==(const RGBValue& o) const {
        return red == o.red && green == o.green && blue == o.blue;
    }
    int red = 0;
    int green = 0;
    int blue = 0;
};

class ResourceNode {
public:
    // The type codes are those of the file format (messages show them as numbers).
    enum class Type {
        Group = 1,
        List = 2,
        Int = 3,
        Boolean = 4,
        RGB = 5,
        String = 6,
        Identifier = 8
    };

    // Groups, lists and includes nest at most this deep; a deeper file is an error, so that
    // reading cannot exhaust the stack (releasing a tree needs no recursion at all).
    static constexpr int maxDepth = 200;

    virtual ~ResourceNode();
    ResourceNode(const ResourceNode&) = delete;
    ResourceNode& operator=(const ResourceNode&) = delete;

    // Parses the named file and returns its first top-level node. Null when the file is not a
    // readable regular file or holds no entry (no diagnostic), and after the first syntax error,
    // include cycle, unreadable include, integer out of range or too deep nesting, each
    // reported as a diagnostic "file:line:column:message".
    // The second argument is reserved and must be false.
    static ResourceNode* read(const QString& fileName, bool unused = false);
    // The same; when the file itself could not be read, reason holds why in the system's words
    // (empty when the system gave none, as for a file that is no regular file).
    static ResourceNode* read(const QString& fileName, QString& reason);

    // Parses text as if it were the content of a file of that name (includes are taken from
    // the directory of fileName). Used by tests and fuzzers.
    static ResourceNode* readText(const QByteArray& text, const QString& fileName);

    // Releases a chain of siblings and everything they hold.
    static void deleteChain(ResourceNode* first);

    // The first node named name at or after this node, among this node's siblings; with a
    // path "a.b" (separator sep), then the first node named b in the content of that group.
    // Null when there is none.
    ResourceNode* search(const QString& name, char sep = '.');

    virtual ResourceGroup* toGroup() { return nullptr; }
    virtual ResourceList* toList() { return nullptr; }
    virtual ResourceInt* toInt() { return nullptr; }
    virtual ResourceBoolean* toBoolean() { return nullptr; }
    virtual ResourceRGB* toRGB() { return nullptr; }
    virtual ResourceString* toString() { return nullptr; }
    virtual ResourceIdentifier* toIdentifier() { return nullptr; }

    const QString& name() const { return name_; }
    Type type() const { return type_; }
    const QString& srcFileName() const { return fileName_; }
    int line() const { return line_; }
    int column() const { return column_; }
    // The next node at the same level; null after the last.
    ResourceNode* next() const { return next_; }

protected:
    ResourceNode(Type type, const QString& name, const QString& fileName, int line, int column);

private:
    friend class ResourceBuilder;

    Type type_;
    QString name_;
    QString fileName_;
    int line_;
    int column_;
    ResourceNode* next_ = nullptr;
};

// A group: its value is its first content node (null when empty).
class ResourceGroup : public ResourceNode {
public:
    ResourceGroup(const QString& name, const QString& fileName, int line, int column);
    ~ResourceGroup() override;
    ResourceGroup* toGroup() override { return this; }
    ResourceNode* value() const { return first_; }

private:
    friend class ResourceBuilder;
    ResourceNode* first_ = nullptr;
};

// A list: its value is its first element (null when empty).
class ResourceList : public ResourceNode {
public:
    ResourceList(const QString& name, const QString& fileName, int line, int column);
    ~ResourceList() override;
    ResourceList* toList() override { return this; }
    ResourceNode* value() const { return first_; }
    // True when every element is of that type (also for an empty list).
    bool isListOf(Type type) const;

private:
    friend class ResourceBuilder;
    ResourceNode* first_ = nullptr;
};

template <typename T> class ResourceSingle : public ResourceNode {
public:
    const T& value() const { return value_; }

protected:
    ResourceSingle(Type type, const QString& name, const QString& fileName, int line, int column,
                   const T& value)
        : ResourceNode(type, name, fileName, line, column), value_(value) {}

private:
    T value_;
};

class ResourceInt : public ResourceSingle<int> {
public:
    ResourceInt(const QString& name, const QString& fileName, int line, int column, int value)
        : ResourceSingle(Type::Int, name, fileName, line, column, value) {}
    ResourceInt* toInt() override { return this; }
};

class ResourceBoolean : public ResourceSingle<bool> {
public:
    ResourceBoolean(const QString& name, const QString& fileName, int line, int column, bool value)
        : ResourceSingle(Type::Boolean, name, fileName, line, column, value) {}
    ResourceBoolean* toBoolean() override { return this; }
};

class ResourceRGB : public ResourceSingle<RGBValue> {
public:
    ResourceRGB(const QString& name, const QString& fileName, int line, int column,
                const RGBValue& value)
        : ResourceSingle(Type::RGB, name, fileName, line, column, value) {}
    ResourceRGB* toRGB() override { return this; }
    int red() const { return value().red; }
    int green() const { return value().green; }
    int blue() const { return value().blue; }
};

class ResourceString : public ResourceSingle<QString> {
public:
    ResourceString(const QString& name, const QString& fileName, int line, int column,
                   const QString& value)
        : ResourceSingle(Type::String, name, fileName, line, column, value) {}
    ResourceString* toString() override { return this; }
};

class ResourceIdentifier : public ResourceSingle<QString> {
public:
    ResourceIdentifier(const QString& name, const QString& fileName, int line, int column,
                       const QString& value)
        : ResourceSingle(Type::Identifier, name, fileName, line, column, value) {}
    ResourceIdentifier* toIdentifier() override { return this; }
};

// Owns a top-level chain returned by ResourceNode::read.
struct ResourceChainDeleter {
    void operator()(ResourceNode* first) const { ResourceNode::deleteChain(first); }
};
using ResourceTree = std::unique_ptr<ResourceNode, ResourceChainDeleter>;
