// The engine's program element: the "ZELState" document with the current program's texts and
// its 200 parameter values as text, written and read with tinyxml2.
#include "engine/ZelCore.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tinyxml2.h>

namespace
{
// The element's text, with comments before it skipped; null when it has none.
const char* elementText (const tinyxml2::XMLElement* element) noexcept
{
    for (const tinyxml2::XMLNode* child = element->FirstChild(); child != nullptr;
         child = child->NextSibling())
    {
        if (child->ToComment() != nullptr)
            continue;
        if (const tinyxml2::XMLText* text = child->ToText())
            return text->Value();
        return nullptr;
    }
    return nullptr;
}

void appendTextElement (tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* parent, const char* name,
                        const std::string& text)
{
    tinyxml2::XMLElement* element = doc.NewElement (name);
    element->SetText (text.c_str());
    parent->InsertEndChild (element);
}

// tinyxml2 checks every attribute of an element against the ones before it, quadratic in their
// number (85,000 attributes take seconds). A program element has none, so an element with more
// than this many is refused before parsing.
constexpr int maxAttributesPerElement = 64;

// One pass over the markup as tinyxml2 reads it: comments, CDATA sections, processing instructions
// and declarations are skipped whole; inside a start tag every '=' outside a quoted value begins
// an attribute.
bool attributesWithinBound (const char* p) noexcept
{
    const auto skipPast = [&p] (const char* terminator)
    {
        const char* found = std::strstr (p, terminator);
        p = found != nullptr ? found + std::strlen (terminator) : p + std::strlen (p);
    };
    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (std::strncmp (p, "<!--", 4) == 0)
            skipPast ("-->");
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
            skipPast ("]]>");
        else if (p[1] == '?')
            skipPast ("?>");
        else if (p[1] == '!')
            skipPast (">");
        else
        {
            int attributes = 0;
            for (++p; *p != 0 && *p != '>'; ++p)
            {
                if (*p == '"' || *p == '\'')
                {
                    const char* close = std::strchr (p + 1, *p);
                    if (close == nullptr)
                        return true; // unterminated: tinyxml2 refuses it
                    p = close;
                }
                else if (*p == '=' && ++attributes > maxAttributesPerElement)
                    return false;
            }
        }
    }
    return true;
}

// Finds a required child element or prints why it is missing.
const tinyxml2::XMLElement* requireChild (const tinyxml2::XMLNode* parent, const char* name)
{
    const tinyxml2::XMLElement* child = parent->FirstChildElement (name);
    if (child == nullptr)
        std::printf ("%s element not found!\n", name);
    return child;
}
} // namespace

int ZelCore::getStateXml (char** out) const
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement ("ZELState");
    doc.InsertEndChild (root);
    tinyxml2::XMLElement* current = doc.NewElement ("CurrentProgram");
    root->InsertEndChild (current);
    tinyxml2::XMLElement* programElement = doc.NewElement ("ZELProgram");
    current->InsertEndChild (programElement);

    appendTextElement (doc, programElement, "Name", program.name);
    appendTextElement (doc, programElement, "Author", program.author);
    appendTextElement (doc, programElement, "Comment", program.comment);
    appendTextElement (doc, programElement, "PatchMD5", program.patchMD5);
    tinyxml2::XMLElement* parameters = doc.NewElement ("Parameters");
    programElement->InsertEndChild (parameters);
    for (int i = 0; i < kNumParameters; ++i)
        appendTextElement (doc, parameters, getParameterInfo (i)->id,
                           ::getParameterText (i, program.value (i)));

    tinyxml2::XMLPrinter printer;
    doc.Print (&printer);
    const int size = printer.CStrSize(); // includes the terminator
    char* text = new char[(size_t)size];
    std::memcpy (text, printer.CStr(), (size_t)size);
    text[size - 1] = 0;
    if (out != nullptr)
        *out = text;
    else
        delete[] text;
    return size;
}

bool ZelCore::setStateXml (const char* xml)
{
    if (xml != nullptr && !attributesWithinBound (xml))
    {
        std::printf ("Failed to parse XML: an element has more than %d attributes\n",
                     maxAttributesPerElement);
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse (xml != nullptr ? xml : "") != tinyxml2::XML_SUCCESS)
    {
        std::printf ("Failed to parse XML: %s\n", doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement ("ZELState");
    if (root == nullptr)
    {
        std::printf ("Root element not found!\n");
        return false;
    }
    const tinyxml2::XMLElement* current = requireChild (root, "CurrentProgram");
    if (current == nullptr)
        return false;
    const tinyxml2::XMLElement* programElement = requireChild (current, "ZELProgram");
    if (programElement == nullptr)
        return false;

    // Parameters that are absent, or have no text, take the row default, so a program sounds the
    // same whatever was loaded before it.
    ProgramRecord loaded;
    std::string* const texts[3] = {&loaded.name, &loaded.author, &loaded.comment};
    const char* const names[3] = {"Name", "Author", "Comment"};
    for (int t = 0; t < 3; ++t)
    {
        const tinyxml2::XMLElement* element = requireChild (programElement, names[t]);
        if (element == nullptr)
            return false;
        if (const char* text = elementText (element))
            *texts[t] = text;
    }
    if (const tinyxml2::XMLElement* digest = requireChild (programElement, "PatchMD5")) // optional
    {
        if (const char* text = elementText (digest))
            loaded.patchMD5 = text;
    }
    const tinyxml2::XMLElement* parameters = requireChild (programElement, "Parameters");
    if (parameters == nullptr)
        return false;

    for (const tinyxml2::XMLElement* element = parameters->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
    {
        const char* text = elementText (element);
        if (text == nullptr)
            continue;
        const int index = findParameterById (element->Name()); // exact, case-sensitive
        if (index >= 0)
            loaded.values[index] = parameterValueFromText (index, text); // a later duplicate wins
    }

    program.assign (loaded);
    applyAllParameters(); // clamps every value to its row
    return true;
}

void ZelCore::setName (const std::string& text)
{
    std::string name = text;
    name.erase (std::remove (name.begin(), name.end(), '\n'), name.end());
    program.name = std::move (name);
}

void ZelCore::setAuthor (const std::string& text)
{
    program.author = text.substr (0, text.find ('\n'));
}

void ZelCore::setComment (const std::string& text)
{
    program.comment = text;
}
