#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

struct _xmlTextReader;

// An XML document read node by node as it streams in from a device, through
// libxml2's reader: a workbook's sheet of a million cells is parsed about three
// times as fast as by QXmlStreamReader, and only a piece of it is in memory.
// External entities and the network are never touched.
class XmlStream {
public:
    explicit XmlStream(QIODevice& device);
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
    // A start tag that closes itself (<c r="A1"/>): no end follows.
    bool isEmptyElement() const;
    // The value of the element's attribute `name` (empty where it has none),
    // valid until the stream moves on.
    QByteArrayView attribute(const char* name);
    // The text within the element at hand, up to its end, which is read.
    QString text();

    // Why the reading stopped early: empty when it did not.
    bool failed() const { return m_failed; }
    bool cutShort() const { return m_cutShort; }
    int failedLine() const { return m_line; }

private:
    static void noteError(void* self, struct _xmlError* error);
    void takeNode();
    _xmlTextReader* m_reader = nullptr;
    int m_type = 0;        // of the node at hand
    QByteArrayView m_name; // its local name, owned by the reader
    bool m_ahead = false;  // the reader already stands on the next node
    bool m_failed = false, m_cutShort = false;
    int m_line = 0;
};
