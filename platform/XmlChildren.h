#pragma once
// Editing the child list of a juce::XmlElement in time linear in its length. The framework keeps
// children in a singly linked list: a lookup by index, an append and a removal each walk it from
// the front, so a loop that does one of them per child is quadratic (a bank of 200,000 entries
// would take minutes). These helpers take the children off the front, where each step is
// immediate, and put them back by prepending in reverse order.
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace xmlchildren
{
/** Takes every child off parent, in order; the caller owns them. */
inline std::vector<juce::XmlElement*> detachAll (juce::XmlElement& parent)
{
    std::vector<juce::XmlElement*> children;
    while (auto* first = parent.getFirstChildElement())
    {
        parent.removeChildElement (first, false);
        children.push_back (first);
    }
    return children;
}

/** Gives children to parent (which must have none) in their order. */
inline void attachAll (juce::XmlElement& parent, const std::vector<juce::XmlElement*>& children)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        parent.prependChildElement (*it);
}
} // namespace xmlchildren

/** Deletes the text nodes among parent's children, keeping the child elements in their order. */
inline void keepOnlyChildElements (juce::XmlElement& parent)
{
    auto children = xmlchildren::detachAll (parent);
    std::erase_if (children,
                   [] (juce::XmlElement* child)
                   {
                       if (!child->isTextElement())
                           return false;
                       delete child;
                       return true;
                   });
    xmlchildren::attachAll (parent, children);
}

/** Appends added (taking them over) after parent's children. */
inline void appendChildElements (juce::XmlElement& parent,
                                 std::vector<std::unique_ptr<juce::XmlElement>> added)
{
    if (added.empty())
        return;
    auto children = xmlchildren::detachAll (parent);
    for (auto& element : added)
        children.push_back (element.release());
    xmlchildren::attachAll (parent, children);
}
