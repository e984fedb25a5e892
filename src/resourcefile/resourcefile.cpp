// Reading a resource file into its node tree.
//
// A hand-written lexer and a recursive-descent parser, one function per construct. The parser
// stops at the first problem: it reports it at once through the diagnostics of the driver and
// unwinds, every partial tree being owned by a builder that frees it on the way out, so the
// caller sees either a complete tree or null. Syntax errors all read "expected X but found Y"
// so that the user learns both what the file says and what would have been accepted there.
//
// Recursion follows the nesting of the file, which the file controls: groups, lists and
// includes together are limited to ResourceNode::maxDepth levels, and deleting a tree walks it
// iteratively, so neither reading nor releasing a hostile file can exhaust the stack.
#include "resourcefile.h"

#include "diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <memory>
#include <utility>

// Links the nodes of a chain while it is built, and owns them until released: a parse that
// fails half-way frees what it had built by destroying its builders.
class ResourceBuilder {
public:
    ResourceBuilder() = default;
    ~ResourceBuilder() { ResourceNode::deleteChain(first_); }
    ResourceBuilder(const ResourceBuilder&) = delete;
    ResourceBuilder& operator=(const ResourceBuilder&) = delete;

    void append(std::unique_ptr<ResourceNode> owned) {
        ResourceNode* node = owned.release();
        if (last_)
            last_->next_ = node;
        else
            first_ = node;
        last_ = node;
    }

    // Moves the whole chain of other to the end of this one.
    void splice(ResourceBuilder& other) {
        if (!other.first_)
            return;
        if (last_)
            last_->next_ = other.first_;
        else
            first_ = other.first_;
        last_ = other.last_;
        other.first_ = other.last_ = nullptr;
    }

    ResourceNode* release() {
        ResourceNode* first = first_;
        first_ = last_ = nullptr;
        return first;
    }

    static void setContent(ResourceGroup* group, ResourceBuilder& content) {
        group->first_ = content.release();
    }
    static void setContent(ResourceList* list, ResourceBuilder& content) {
        list->first_ = content.release();
    }

    // Detaches the content of a group or list, so that it can be freed without recursion.
    static ResourceNode* takeContent(ResourceNode* node) {
        ResourceNode** content = nullptr;
        if (ResourceGroup* group = node->toGroup())
            content = &group->first_;
        else if (ResourceList* list = node->toList())
            content = &list->first_;
        if (!content)
            return nullptr;
        return std::exchange(*content, nullptr);
    }

private:
    ResourceNode* first_ = nullptr;
    ResourceNode* last_ = nullptr;
};

ResourceNode::ResourceNode(Type type, const QString& name, const QString& fileName, int line,
                           int column)
    : type_(type), name_(name), fileName_(fileName), line_(line), column_(column) {}

ResourceNode::~ResourceNode() = default;

void ResourceNode::deleteChain(ResourceNode* first) {
    while (first) {
        ResourceNode* node = first;
        first = node->next_;
        // The content goes in front of the remaining siblings: one loop frees any depth.
        if (ResourceNode* content = ResourceBuilder::takeContent(node)) {
            ResourceNode* last = content;
            while (last->next_)
                last = last->next_;
            last->next_ = first;
            first = content;
        }
        delete node;
    }
}

ResourceNode* ResourceNode::search(const QString& name, char sep) {
    const qsizetype split = name.indexOf(QLatin1Char(sep));
    const QString head = split < 0 ? name : name.left(split);
    ResourceNode* node = this;
    while (node && node->name_ != head)
        node = node->next_;
    if (!node || split < 0)
        return node;
    ResourceGroup* group = node->toGroup();
    if (!group || !group->value())
        return nullptr;
    return group->value()->search(name.mid(split + 1), sep);
}

ResourceGroup::ResourceGroup(const QString& name, const QString& fileName, int line, int column)
    : ResourceNode(Type::Group, name, fileName, line, column) {}

ResourceGroup::~ResourceGroup() {
    deleteChain(first_);
}

ResourceList::ResourceList(const QString& name, const QString& fileName, int line, int column)
    : ResourceNode(Type::List, name, fileName, line, column) {}

ResourceList::~ResourceList() {
    deleteChain(first_);
}

bool ResourceList::isListOf(Type type) const {
    for (ResourceNode* element = first_; element; element = element->next()) {
        if (element->type() != type)
            return false;
    }
    return true;
}

namespace {

// What one reading shares across the files it includes.
struct ReadContext {
    QStringList openFiles; // identities of the files being read, outermost first
    int depth = 0;         // groups, lists and includes currently open
};

// The identity of a file for include-cycle detection: the same file reached through
// different relative paths or links must compare equal.
QString fileIdentity(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// No file has a name with a NUL character, which the file system interface would refuse.
bool isPossibleFileName(const QString& fileName) {
    return !fileName.isEmpty() && !fileName.contains(QChar(0));
}

// Only regular files are read: a device or a pipe named by an include could block the
// reading or never end. A file that cannot be read gives the system's reason, when it gave
// one, in reason.
bool readRegularFile(const QString& fileName, QByteArray& text, QString* reason = nullptr) {
    if (!isPossibleFileName(fileName))
        return false;
    const QFileInfo info(fileName);
    if (info.isDir() && reason)
        *reason = qt_error_string(EISDIR);
    if (info.exists() && !info.isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

struct Token {
    enum Kind { End, Word, Integer, String, Punct, Other };
    Kind kind = End;
    QByteArray text; // as written (for a string: its decoded value in UTF-8)
    int value = 0;   // of an integer
    QString found;   // for Other: how the offending character is described
    int line = 1;
    int column = 1;
};

class Lexer {
public:
    Lexer(const QString& fileName, const QByteArray& text) : fileName_(fileName), text_(text) {
        // A byte-order mark is an encoding signature, not content.
        if (text_.startsWith("\xEF\xBB\xBF"))
            pos_ = 3;
    }

    // Reads the next token; false after a lexical error, which has been reported.
    bool next(Token& token) {
        skipBlanksAndComments();
        token = Token();
        token.line = line_;
        token.column = column_;
        if (atEnd())
            return true;
        const char c = peekChar();
        if (isLetter(c)) {
            token.kind = Token::Word;
            while (!atEnd() && (isLetter(peekChar()) || isDigit(peekChar()) || peekChar() == '_'))
                token.text += takeChar();
            return true;
        }
        if (isDigit(c) || ((c == '+' || c == '-') && isDigit(peekChar(1))))
            return readInteger(token);
        if (c == '"')
            return readString(token);
        if (c == '=' || c == ';' || c == '{' || c == '}' || c == '(' || c == ')' || c == ',') {
            token.kind = Token::Punct;
            token.text += takeChar();
            return true;
        }
        token.kind = Token::Other;
        token.found = describeChar();
        return true;
    }

private:
    bool atEnd(qsizetype ahead = 0) const { return pos_ + ahead >= text_.size(); }
    char peekChar(qsizetype ahead = 0) const { return atEnd(ahead) ? '\0' : text_[pos_ + ahead]; }

    char takeChar() {
        const char c = text_[pos_++];
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            // Columns count characters: the continuation bytes of UTF-8 add nothing.
            ++column_;
        }
        return c;
    }

    void skipBlanksAndComments() {
        while (!atEnd()) {
            if (isBlank(peekChar())) {
                takeChar();
            } else if (peekChar() == '#') {
                while (!atEnd() && peekChar() != '\n')
                    takeChar();
            } else {
                return;
            }
        }
    }

    // The character at the current position, as a syntax error names it. Anything but a
    // printable ASCII character is named by its code, so that no control character reaches
    // the console.
    QString describeChar() const {
        if (atEnd())
            return QCoreApplication::translate("Load TCF", "end of file");
        const char c = peekChar();
        if (c == '\n')
            return QCoreApplication::translate("Load TCF", "end of line");
        if (c >= ' ' && c < 0x7F)
            return quoted(QString(QLatin1Char(c)));
        uint code = 0;
        if (!decodeUtf8(code))
            return QCoreApplication::translate("Load TCF", "invalid UTF-8");
        return QCoreApplication::translate("Load TCF", "character U+%1",
                                           "%1 is a hexadecimal character code")
            .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }

    // The code point of the UTF-8 sequence at the current position; false when the bytes are
    // not valid UTF-8 (overlong forms and surrogates included).
    bool decodeUtf8(uint& code) const {
        const auto byte = [this](qsizetype ahead) {
            return static_cast<unsigned char>(peekChar(ahead));
        };
        const unsigned char lead = byte(0);
        int length = 0;
        uint minimum = 0;
        if (lead < 0x80) {
            code = lead;
            return true;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            minimum = 0x80;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            minimum = 0x800;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            minimum = 0x10000;
            code = lead & 0x07;
        } else {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            if (atEnd(i) || (byte(i) & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte(i) & 0x3F);
        }
        return code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }

    void error(const QString& message, int line, int column) const {
        reportError(message, fileName_, line, column);
    }

    void expectedError(const QString& expected) const {
        error(QCoreApplication::translate("Load TCF", "expected %1 but found %2",
                                          "%1 is what the syntax allows at this place, %2 what "
                                          "the file holds there")
                  .arg(expected, describeChar()),
              line_, column_);
    }

    bool readInteger(Token& token) {
        token.kind = Token::Integer;
        bool negative = false;
        if (peekChar() == '+' || peekChar() == '-') {
            negative = peekChar() == '-';
            token.text += takeChar();
        }
        qint64 value = 0;
        bool inRange = true;
        const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
        if (!negative && token.text.isEmpty() && peekChar() == '0' && peekChar(1) == 'x') {
            token.text += takeChar();
            token.text += takeChar();
            if (!isHexDigit(peekChar())) {
                expectedError(QCoreApplication::translate("Load TCF", "a hexadecimal digit"));
                return false;
            }
            while (isHexDigit(peekChar())) {
                const char digit = takeChar();
                token.text += digit;
                const int digitValue = isDigit(digit) ? digit - '0' : (digit | 0x20) - 'a' + 10;
                value = value * 16 + digitValue;
                if (value > limit) {
                    inRange = false;
                    value = 0; // keeps scanning the rest of the number without overflow
                }
            }
        } else {
            while (isDigit(peekChar())) {
                const char digit = takeChar();
                token.text += digit;
                value = value * 10 + (digit - '0');
                if (value > limit) {
                    inRange = false;
                    value = 0;
                }
            }
        }
        if (!inRange) {
            error(QCoreApplication::translate("Load TCF", "integer %1 is outside the 32-bit range",
                                              "%1 is the integer as written in the file")
                      .arg(QString::fromLatin1(token.text)),
                  token.line, token.column);
            return false;
        }
        token.value = static_cast<int>(negative ? -value : value);
        return true;
    }

    bool readString(Token& token) {
        token.kind = Token::String;
        token.text = QByteArray(""); // "" is an empty text, which differs from no text
        takeChar();                  // the opening quote
        for (;;) {
            if (atEnd() || peekChar() == '\n') {
                expectedError(QStringLiteral("'\"'"));
                return false;
            }
            char c = takeChar();
            if (c == '"')
                return true;
            if (c == '\\') {
                if (atEnd() || peekChar() == '\n') {
                    expectedError(QStringLiteral("'\"'"));
                    return false;
                }
                c = takeChar();
                if (c == 'n')
                    c = '\n';
                else if (c == 't')
                    c = '\t';
            }
            token.text += c;
        }
    }

    QString fileName_;
    const QByteArray& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

class Parser {
public:
    Parser(ReadContext& context, const QString& fileName, const QByteArray& text)
        : context_(context), fileName_(fileName), lexer_(fileName, text) {}

    // Reads every entry of the file into out; false after an error, which has been reported.
    bool parseFile(ResourceBuilder& out) {
        if (!advance())
            return false;
        while (token_.kind != Token::End) {
            if (!parseEntry(out, QCoreApplication::translate("Load TCF", "a name")))
                return false;
        }
        return true;
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(ReadContext& context) : context_(context) { ++context_.depth; }
        ~Nesting() { --context_.depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool tooDeep() const { return context_.depth > ResourceNode::maxDepth; }

    private:
        ReadContext& context_;
    };

    bool isPunct(const Token& token, char c) const {
        return token.kind == Token::Punct && token.text.size() == 1 && token.text[0] == c;
    }
    bool isWord(const Token& token, const char* word) const {
        return token.kind == Token::Word && token.text == word;
    }

    bool advance() {
        if (hasPeeked_) {
            token_ = std::move(peeked_);
            hasPeeked_ = false;
            return true;
        }
        return lexer_.next(token_);
    }

    bool peek() {
        if (!hasPeeked_)
            hasPeeked_ = lexer_.next(peeked_);
        return hasPeeked_;
    }

    QString describe(const Token& token) const {
        switch (token.kind) {
        case Token::End:
            return QCoreApplication::translate("Load TCF", "end of file");
        case Token::String:
            return QCoreApplication::translate("Load TCF", "a string");
        case Token::Other:
            return token.found;
        default:
            return quoted(QString::fromLatin1(token.text));
        }
    }

    void error(const QString& message, const Token& at) const {
        reportError(message, fileName_, at.line, at.column);
    }

    bool syntaxError(const QString& expected) const {
        error(QCoreApplication::translate("Load TCF", "expected %1 but found %2",
                                          "%1 is what the syntax allows at this place, %2 what "
                                          "the file holds there")
                  .arg(expected, describe(token_)),
              token_);
        return false;
    }

    bool expectPunct(char c) {
        if (!isPunct(token_, c))
            return syntaxError(quoted(QString(QLatin1Char(c))));
        return advance();
    }

    bool tooDeep(const Token& at) const {
        error(QCoreApplication::translate("Load TCF", "nesting deeper than %1 levels",
                                          "%1 is a number")
                  .arg(ResourceNode::maxDepth),
              at);
        return false;
    }

    // entry := NAME '=' value ';' | NAME '{' entry* '}' [';'] | 'include' STRING ';'
    bool parseEntry(ResourceBuilder& out, const QString& expectedName) {
        if (isWord(token_, "include"))
            return parseInclude(out);
        if (token_.kind != Token::Word || isWord(token_, "true") || isWord(token_, "false"))
            return syntaxError(expectedName);
        const Token nameToken = token_;
        const QString name = QString::fromLatin1(nameToken.text);
        if (!advance())
            return false;
        if (isPunct(token_, '{')) {
            std::unique_ptr<ResourceNode> group;
            if (!parseGroup(name, nameToken, group))
                return false;
            out.append(std::move(group));
            if (isPunct(token_, ';'))
                return advance();
            return true;
        }
        if (!isPunct(token_, '='))
            return syntaxError(QCoreApplication::translate("Load TCF", "'=' or '{'"));
        if (!advance())
            return false;
        std::unique_ptr<ResourceNode> value;
        if (!parseValue(name, nameToken, value))
            return false;
        out.append(std::move(value));
        return expectPunct(';');
    }

    bool startsValue(const Token& token) const {
        return token.kind == Token::Integer || token.kind == Token::String ||
               token.kind == Token::Word || isPunct(token, '(') || isPunct(token, '{');
    }

    // One value; its node takes the name and the place of the entry (or of its own first
    // token for a list element). The parse functions of values hand their node over even when
    // the token after it fails, so that nothing is lost on the way out.
    bool parseValue(const QString& name, const Token& place, std::unique_ptr<ResourceNode>& out) {
        if (token_.kind == Token::Integer) {
            out = std::make_unique<ResourceInt>(name, fileName_, place.line, place.column,
                                                token_.value);
            return advance();
        }
        if (token_.kind == Token::String) {
            out = std::make_unique<ResourceString>(name, fileName_, place.line, place.column,
                                                   QString::fromUtf8(token_.text));
            return advance();
        }
        if (isWord(token_, "true") || isWord(token_, "false")) {
            out = std::make_unique<ResourceBoolean>(name, fileName_, place.line, place.column,
                                                    isWord(token_, "true"));
            return advance();
        }
        if (isWord(token_, "rgb")) {
            if (!peek())
                return false;
            if (isPunct(peeked_, '('))
                return parseColour(name, place, out);
        }
        if (token_.kind == Token::Word) {
            out = std::make_unique<ResourceIdentifier>(name, fileName_, place.line, place.column,
                                                       QString::fromLatin1(token_.text));
            return advance();
        }
        if (isPunct(token_, '('))
            return parseList(name, place, out);
        if (isPunct(token_, '{'))
            return parseGroup(name, place, out);
        return syntaxError(QCoreApplication::translate("Load TCF", "a value"));
    }

    // '{' entry* '}', the current token being the brace.
    bool parseGroup(const QString& name, const Token& place, std::unique_ptr<ResourceNode>& out) {
        Nesting nesting(context_);
        if (nesting.tooDeep())
            return tooDeep(token_);
        if (!advance())
            return false;
        ResourceBuilder content;
        const QString expected = QCoreApplication::translate("Load TCF", "a name or '}'");
        while (!isPunct(token_, '}')) {
            if (token_.kind == Token::End)
                return syntaxError(expected);
            if (!parseEntry(content, expected))
                return false;
        }
        auto group = std::make_unique<ResourceGroup>(name, fileName_, place.line, place.column);
        ResourceBuilder::setContent(group.get(), content);
        out = std::move(group);
        return advance();
    }

    // '(' [ value { ',' value } [','] ] ')', the current token being the parenthesis.
    bool parseList(const QString& name, const Token& place, std::unique_ptr<ResourceNode>& out) {
        Nesting nesting(context_);
        if (nesting.tooDeep())
            return tooDeep(token_);
        if (!advance())
            return false;
        ResourceBuilder elements;
        while (!isPunct(token_, ')')) {
            if (!startsValue(token_))
                return syntaxError(QCoreApplication::translate("Load TCF", "a value or ')'"));
            const Token elementPlace = token_;
            std::unique_ptr<ResourceNode> element;
            if (!parseValue(QString(), elementPlace, element))
                return false;
            elements.append(std::move(element));
            if (isPunct(token_, ',')) {
                if (!advance())
                    return false;
            } else if (!isPunct(token_, ')')) {
                return syntaxError(QCoreApplication::translate("Load TCF", "',' or ')'"));
            }
        }
        auto list = std::make_unique<ResourceList>(name, fileName_, place.line, place.column);
        ResourceBuilder::setContent(list.get(), elements);
        out = std::move(list);
        return advance();
    }

    // 'rgb' '(' INTEGER ',' INTEGER ',' INTEGER ')', the current token being the word.
    bool parseColour(const QString& name, const Token& place, std::unique_ptr<ResourceNode>& out) {
        if (!advance() || !advance()) // the word and the parenthesis
            return false;
        int components[3];
        for (int i = 0; i < 3; ++i) {
            if (i > 0 && !expectPunct(','))
                return false;
            if (token_.kind != Token::Integer)
                return syntaxError(QCoreApplication::translate("Load TCF", "an integer"));
            components[i] = token_.value;
            if (!advance())
                return false;
        }
        if (!isPunct(token_, ')'))
            return syntaxError(quoted(QStringLiteral(")")));
        out = std::make_unique<ResourceRGB>(name, fileName_, place.line, place.column,
                                            RGBValue(components[0], components[1], components[2]));
        return advance();
    }

    // 'include' STRING ';': the entries of that file become entries of this place.
    bool parseInclude(ResourceBuilder& out) {
        const Token includeToken = token_;
        if (!advance())
            return false;
        if (token_.kind != Token::String)
            return syntaxError(QCoreApplication::translate("Load TCF", "a string"));
        const QString path = QString::fromUtf8(token_.text);
        if (!advance() || !expectPunct(';'))
            return false;

        const QString fileName = QDir::cleanPath(QDir(QFileInfo(fileName_).path()).filePath(path));
        Nesting nesting(context_);
        if (nesting.tooDeep())
            return tooDeep(includeToken);
        const QString identity = isPossibleFileName(fileName) ? fileIdentity(fileName) : QString();
        if (!identity.isNull() && context_.openFiles.contains(identity)) {
            error(QCoreApplication::translate("Load TCF",
                                              "include cycle: file \"%1\" is already being read",
                                              "%1 is a file name")
                      .arg(fileName),
                  includeToken);
            return false;
        }
        QByteArray text;
        if (!readRegularFile(fileName, text)) {
            error(QCoreApplication::translate("Load TCF", "can't read included file \"%1\"",
                                              "%1 is a file name")
                      .arg(fileName),
                  includeToken);
            return false;
        }
        context_.openFiles.append(identity);
        ResourceBuilder included;
        const bool ok = Parser(context_, fileName, text).parseFile(included);
        context_.openFiles.removeLast();
        if (!ok)
            return false;
        out.splice(included);
        return true;
    }

    ReadContext& context_;
    QString fileName_;
    Lexer lexer_;
    Token token_;
    Token peeked_;
    bool hasPeeked_ = false;
};

ResourceNode* parseTopLevel(const QByteArray& text, const QString& fileName) {
    ReadContext context;
    if (isPossibleFileName(fileName))
        context.openFiles.append(fileIdentity(fileName));
    ResourceBuilder chain;
    if (!Parser(context, fileName, text).parseFile(chain))
        return nullptr;
    return chain.release();
}

} // namespace

ResourceNode* ResourceNode::read(const QString& fileName, bool) {
    QString reason;
    return read(fileName, reason);
}

ResourceNode* ResourceNode::read(const QString& fileName, QString& reason) {
    reason.clear();
    QByteArray text;
    if (!readRegularFile(fileName, text, &reason))
        return nullptr;
    return parseTopLevel(text, fileName);
}

ResourceNode* ResourceNode::readText(const QByteArray& text, const QString& fileName) {
    return parseTopLevel(text, fileName);
}
