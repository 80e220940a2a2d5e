#pragma once
// XML text from outside (a file, a download) made ready for QXmlStreamReader.
//
// The stream reader takes time that grows much faster than the text for some
// things none of the program's XML files needs: it checks every attribute of
// an element against every other, looks namespace prefixes up through every
// declaration in force, applies attribute-list declarations to every element,
// expands parameter entities into declarations, and expands each entity
// reference anew. A text that holds such things beyond a small measure is
// refused here, in one pass, before the reader sees it, so that reading takes
// time in step with the file whatever it holds.

#include <QByteArray>
#include <QString>

namespace tessaly {

// What one of the program's XML files may hold. The lists need three levels
// of elements (the grid list four) and a few dozen attributes on an element.
struct XmlShapeLimits
{
    int depth = 32;                 // elements inside one another
    int attributes = 64;            // attributes, namespace declarations included, of one element
    int namespaceDeclarations = 16; // namespace declarations in force at one place
    int entityReferences = 256;     // references to entities the document declares itself
};

struct XmlInput
{
    QString text;  // the decoded document, for QXmlStreamReader(text)
    QString error; // why it was refused: the reason, and line and column where there is one

    bool ok() const { return error.isEmpty(); }
};

// Decodes bytes as QXmlStreamReader decodes them (a byte order mark or the
// first characters, then the encoding that the XML declaration names) and
// checks the text. Refused: bytes not valid in that encoding, text that does
// not decode to characters (an unpaired surrogate, which an encoding such as
// UTF-7 can express but no XML file can hold, so it could not be written back
// as read), a document type declaration that declares attribute lists or uses
// parameter entities, and anything beyond the limits. A text that is not
// well-formed may pass: the stream reader reports that.
XmlInput decodeXmlInput(const QByteArray &bytes, const XmlShapeLimits &limits = XmlShapeLimits());

} // namespace tessaly
