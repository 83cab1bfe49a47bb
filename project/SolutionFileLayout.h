// Writing a solution file over the bytes it was read from: what the model did not change keeps
// its bytes (comments, blank lines, indentation, attribute order and line breaks inside tags),
// what it changed is written in the writer's own form. Used only inside the project library.
#pragma once

#include <QByteArray>

#include <optional>
#include <string>

class XMLDocument;
class XMLElement;

// The bytes of the file that holds written, laid out as before where the two agree.
//
// before: the file's raw bytes as read; parsed: its root element as the solution reader parsed
// those bytes (with keepText false, so elements only); written: the root of the document the
// writer built from the model, in document. An element of written is paired with one of parsed
// under the same parent by its tag and its "Name" (its "file_name" for file and import
// elements), or failing that by its tag at the place it stands; a paired element whose
// attributes are the same keeps its start tag's bytes, and one whose attributes changed gets a
// start tag in the writer's form (attributes in name order) at the same place. Children
// without a partner are written in the writer's form at the indentation of their siblings.
// Comments and text among removed children stay where they were, as do elements of names the
// model does not know (it drops those, so it cannot have changed them). Empty when the bytes
// and the parsed tree do not match element for element: the caller then writes the document
// in the writer's form.
std::optional<std::string> solutionBytesKeepingLayout(const QByteArray &before, const XMLElement *parsed,
                                                      XMLDocument &document, const XMLElement *written);
