// A form of every control kind, with 8-bit and reserved bytes in its names
// and values, and the exact query it submits once filled in.
#pragma once

#include <string>

// Every control kind, with 8-bit and reserved bytes in names and values.
inline std::string EveryKindForm(const std::string& action, const std::string& method) {
    return "<FORM ACTION=\"" + action + "\" METHOD=" + method +
           ">"
           "<INPUT NAME=\"t\" VALUE=\"a b&c=d\">"
           "<INPUT TYPE=PASSWORD NAME=\"pw\" VALUE=\"s%+?#\">"
           "<INPUT TYPE=HIDDEN NAME=\"h\xe9\" VALUE=\"caf\xe9\">"
           "<INPUT TYPE=CHECKBOX NAME=\"c\" VALUE=\"x\" CHECKED>"
           "<INPUT TYPE=CHECKBOX NAME=\"c\" VALUE=\"y\">"
           "<INPUT TYPE=CHECKBOX NAME=\"e\" CHECKED>"
           "<INPUT TYPE=RADIO NAME=\"r\" VALUE=\"1\" CHECKED><INPUT TYPE=RADIO NAME=\"r\" VALUE=\"2\">"
           "<SELECT NAME=\"sel\"><OPTION VALUE=\"v/1\">One<OPTION SELECTED>Two words</SELECT>"
           "<TEXTAREA NAME=\"ta\">line one</TEXTAREA>"
           "<INPUT TYPE=FILE NAME=\"f\">"
           "<INPUT TYPE=SUBMIT NAME=\"go\" VALUE=\"Send it\">"
           "<INPUT TYPE=SUBMIT NAME=\"other\" VALUE=\"Other\">"
           "<INPUT TYPE=IMAGE NAME=\"img\">"
           "<INPUT TYPE=RESET><INPUT TYPE=BUTTON VALUE=\"Nothing\">"
           "</FORM>";
}

// The query of that form after FillIn, as the "go" button sends it: the
// pairs walk the name table's buckets (byte sum of the name modulo 13).
inline const char* const kGoQuery =
    "ta=line+one&go=Send+it&c=x&pw=s%25%2B%3F%23&e=+&r=1&f=file%0Acontent+%E9%26&t=a+b%26c%3Dd%09%FF&h%E9=caf%E9&"
    "sel=Two+words";
inline const char* const kImageQuery =
    "ta=line+one&img.x=7&img.y=9&c=x&pw=s%25%2B%3F%23&e=+&r=1&f=file%0Acontent+%E9%26&t=a+b%26c%3Dd%09%FF&h%E9=caf%"
    "E9&sel=Two+words";


// What FillIn puts into the text field "t" and into the file that the FILE
// field "f" names.
inline const char* const kTypedText = "a b&c=d\t\xff";
inline const char* const kUploadContent = "file\ncontent \xe9&";
