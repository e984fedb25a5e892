// The resource-file library: a configuration file read into a tree of typed nodes.
//
// Every value of the file becomes a node that knows its name (empty for a list element), its
// type code, the file it was read from and its line and column. The nodes of one group or list
// are siblings in file order, linked through next(); the entries of an included file are
// siblings of the entries around the include. The configuration loader only walks the tree.
//
// Ownership: a group or list owns its content, and read() hands its caller the whole top-level
// chain, released with QARes::deleteChain().
#pragma once

#include <QString>

#include <memory>

class QAResGroup;
class QAResList;
class QAResInt;
class QAResBoolean;
class QAResRGB;
class QAResString;
class QAResIdentifier;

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

class QARes {
public:
    enum Type { Group = 1, List = 2, Int = 3, Boolean = 4, RGB = 5, String = 6, Identifier = 8 };

    // Groups, lists and includes nest at most this deep; a deeper file is an error, so that
    // reading cannot exhaust the stack (releasing a tree needs no recursion at all).
    static constexpr int maxDepth = 200;

    virtual ~QARes();
    QARes(const QARes&) = delete;
    QARes& operator=(const QARes&) = delete;

    // Parses the named file and returns its first top-level node. Null when the file is not a
    // readable regular file or holds no entry (no diagnostic), and after the first syntax error,
    // include cycle, unreadable include, integer out of range or too deep nesting, each
    // reported as a diagnostic "file:line:column:message".
    // The second argument is reserved and must be false.
    static QARes* read(const QString& fileName, bool unused = false);
    // The same; when the file itself could not be read, reason holds why in the system's words
    // (empty when the system gave none, as for a file that is no regular file).
    static QARes* read(const QString& fileName, QString& reason);

    // Parses text as if it were the content of a file of that name (includes are taken from
    // the directory of fileName). Used by tests and fuzzers.
    static QARes* readText(const QByteArray& text, const QString& fileName);

    // Releases a chain of siblings and everything they hold.
    static void deleteChain(QARes* first);

    // The first node named name at or after this node, among this node's siblings; with a
    // path "a.b" (separator sep), then the first node named b in the content of that group.
    // Null when there is none.
    QARes* search(const QString& name, char sep = '.');

    virtual QAResGroup* toResGroup() { return nullptr; }
    virtual QAResList* toResList() { return nullptr; }
    virtual QAResInt* toResInt() { return nullptr; }
    virtual QAResBoolean* toResBoolean() { return nullptr; }
    virtual QAResRGB* toResRGB() { return nullptr; }
    virtual QAResString* toResString() { return nullptr; }
    virtual QAResIdentifier* toResIdentifier() { return nullptr; }

    const QString& name() const { return name_; }
    int type() const { return type_; }
    const QString& srcFileName() const { return fileName_; }
    int line() const { return line_; }
    int column() const { return column_; }
    // The next node at the same level; null after the last.
    QARes* next() const { return next_; }

protected:
    QARes(int type, const QString& name, const QString& fileName, int line, int column);

private:
    friend class QAResBuilder;

    int type_;
    QString name_;
    QString fileName_;
    int line_;
    int column_;
    QARes* next_ = nullptr;
};

// A group: its value is its first content node (null when empty).
class QAResGroup : public QARes {
public:
    QAResGroup(const QString& name, const QString& fileName, int line, int column);
    ~QAResGroup() override;
    QAResGroup* toResGroup() override { return this; }
    QARes* value() const { return first_; }

private:
    friend class QAResBuilder;
    QARes* first_ = nullptr;
};

// A list: its value is its first element (null when empty).
class QAResList : public QARes {
public:
    QAResList(const QString& name, const QString& fileName, int line, int column);
    ~QAResList() override;
    QAResList* toResList() override { return this; }
    QARes* value() const { return first_; }
    // True when every element is of that type (also for an empty list).
    bool isListOf(int type) const;

private:
    friend class QAResBuilder;
    QARes* first_ = nullptr;
};

template <typename T> class QAResSingle : public QARes {
public:
    const T& value() const { return value_; }

protected:
    QAResSingle(int type, const QString& name, const QString& fileName, int line, int column,
                const T& value)
        : QARes(type, name, fileName, line, column), value_(value) {}

private:
    T value_;
};

class QAResInt : public QAResSingle<int> {
public:
    QAResInt(const QString& name, const QString& fileName, int line, int column, int value)
        : QAResSingle(Int, name, fileName, line, column, value) {}
    QAResInt* toResInt() override { return this; }
};

class QAResBoolean : public QAResSingle<bool> {
public:
    QAResBoolean(const QString& name, const QString& fileName, int line, int column, bool value)
        : QAResSingle(Boolean, name, fileName, line, column, value) {}
    QAResBoolean* toResBoolean() override { return this; }
};

class QAResRGB : public QAResSingle<RGBValue> {
public:
    QAResRGB(const QString& name, const QString& fileName, int line, int column,
             const RGBValue& value)
        : QAResSingle(RGB, name, fileName, line, column, value) {}
    QAResRGB* toResRGB() override { return this; }
    int red() const { return value().red; }
    int green() const { return value().green; }
    int blue() const { return value().blue; }
};

class QAResString : public QAResSingle<QString> {
public:
    QAResString(const QString& name, const QString& fileName, int line, int column,
                const QString& value)
        : QAResSingle(String, name, fileName, line, column, value) {}
    QAResString* toResString() override { return this; }
};

class QAResIdentifier : public QAResSingle<QString> {
public:
    QAResIdentifier(const QString& name, const QString& fileName, int line, int column,
                    const QString& value)
        : QAResSingle(Identifier, name, fileName, line, column, value) {}
    QAResIdentifier* toResIdentifier() override { return this; }
};

// Owns a top-level chain returned by QARes::read.
struct QAResChainDeleter {
    void operator()(QARes* first) const { QARes::deleteChain(first); }
};
using QAResTree = std::unique_ptr<QARes, QAResChainDeleter>;
