#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <vector>

struct _xmlParserCtxt;
struct _xmlError;

// An XML document read node by node as it streams in from a device, parsed
// by libxml2's SAX parser 64 kB at a time: a workbook's sheet of a million
// cells is parsed about five times as fast as by QXmlStreamReader (and twice
// as fast as by libxml2's own pull reader), and only a piece of it is in
// memory. External entities and the network are never touched.
class XmlStream {
public:
    // A text of more than `maxTextBytes` (from one element's start or end to
    // the next) ends the reading as failed, textTooLong(): a file that
    // unpacks to hundreds of megabytes of blanks costs no more than that.
    explicit XmlStream(QIODevice& device, qsizetype maxTextBytes = -1);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Moves to the next node; false at the document's end or on an error.
    bool next();
    // Passes over the element at hand with all it holds: the next node is the
    // one after its end.
    void skipElement();
    bool isStart(QByteArrayView name) const;
    bool isEnd(QByteArrayView name) const;
    // An element with nothing in it (<c r="A1"/>): no end follows.
    bool isEmptyElement() const;
    // The value of the element's attribute `name` (empty where it has none),
    // valid until the stream moves on.
    QByteArrayView attribute(const char* name) const;
    // The text within the element at hand, up to its end, which is read.
    QString text();

    // Why the reading stopped early, if it did.
    bool failed() const { return m_failed; }
    bool cutShort() const { return m_cutShort; }
    bool textTooLong() const { return m_textTooLong; }
    int failedLine() const { return m_line; }

private:
    enum class Kind { Start, End, Text };
    struct Node {
        Kind kind;
        const char* name;     // Start and End: the parser's own copy, kept as long as the parser
        qsizetype begin, end; // Text: its bytes in m_bytes; Start: its attributes in m_attributes
        bool empty = false;
        int depth = 0;
    };
    struct Attribute {
        const char* name;
        qsizetype begin, end; // the value's bytes in m_bytes
    };

    bool parseMore();
    void keepFromCurrent();
    const Node* current() const;
    static void started(void* self, const unsigned char* name, const unsigned char*,
                        const unsigned char*, int, const unsigned char**, int attributeCount, int,
                        const unsigned char** attributes);
    static void ended(void* self, const unsigned char* name, const unsigned char*,
                      const unsigned char*);
    static void characters(void* self, const unsigned char* text, int length);
    static void noteError(void* self, _xmlError* error);

    QIODevice& m_device;
    _xmlParserCtxt* m_parser = nullptr;
    std::vector<Node> m_nodes; // parsed, not yet passed; m_nodes[m_at] is the one at hand
    std::vector<Attribute> m_attributes;
    QByteArray m_bytes;
    qsizetype m_at = -1;
    int m_depth = 0;    // of the next element to start
    bool m_fed = false; // the device's end was given to the parser
    bool m_failed = false, m_cutShort = false, m_textTooLong = false;
    qsizetype m_maxTextBytes;
    int m_line = 0;
};
