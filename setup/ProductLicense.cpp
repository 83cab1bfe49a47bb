/*
 * Holds the licence statement as an HTML document compiled into the program and hands it out as a
 * QString.
 */
#include "setup/ProductLicense.h"

// The raw string literal keeps line breaks and quotes as typed, so the markup needs no escaping.
// The text must not contain a closing parenthesis directly followed by a double quote, which would
// end the literal early.
QString productLicenseText()
{
    // ISO-8859-1, as the document declares.
    static const char document[] = R"(<html><head><meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">
<title>Licence Agreement</title></head><body>
<h3>Software Licence Agreement</h3>
<p>This agreement is between you (the licensee) and the owner of the software (the licensor). Read it carefully before
you install the software. By choosing to accept it you agree to be bound by its terms; if you do not agree, do not
install the software.</p>
<h4>1. Grant</h4>
<p>The licensor grants you a non-exclusive, non-transferable licence to install and use the software on the
workstations of your organisation for developing software for the target processors it supports.</p>
<h4>2. Restrictions</h4>
<p>You may not rent, lease or lend the software, nor remove any notice of ownership from it. Libraries and example
code supplied with the software may be included, in compiled form, in the programs you build with it.</p>
<h4>3. Third-party components</h4>
<p>The software carries components supplied by third parties under their own licences, among them the GNU toolchain
for ARM processors and its run-time library. Those licences apply to those components and are found with them in the
installation.</p>
<h4>4. Warranty</h4>
<p>The software is supplied as it is, without warranty of any kind, express or implied, including fitness for a
particular purpose. The licensor is not liable for any damage arising from its use, to the extent the law allows.</p>
<h4>5. Termination</h4>
<p>This licence ends when you fail to comply with it; you then remove every copy of the software.</p>
</body></html>)";
    // Each byte becomes the character with the same code, so the literal must stay in ISO-8859-1;
    // a character saved as two UTF-8 bytes would show as two characters.
    return QString::fromLatin1(document);
}
