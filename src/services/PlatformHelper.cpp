/*
 * Finds a child by depth-first search and attaches children with a reset local placement.
 */
#include "services/PlatformHelper.h"

engine::Transform* PlatformHelper::FindTheChild(const engine::Transform* parent,
                                                std::string_view childName) {
    if (!parent) return nullptr;
    // A direct match here wins over a deeper one in an earlier child's subtree.
    if (engine::Transform* direct = parent->Find(childName)) return direct;
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (engine::Transform* found = FindTheChild(parent->GetChild(i), childName)) return found;
    return nullptr;
}

void PlatformHelper::AddChildToParent(engine::Transform* parentTrs, engine::Transform* childTrs) {
    if (!childTrs) return;
    childTrs->SetParent(parentTrs, false);
    // Set after SetParent, so the values are relative to the new parent.
    childTrs->SetLocalPosition({0, 0, 0});
    childTrs->SetLocalScale({1, 1, 1});
    childTrs->SetLocalEulerAngles({0, 0, 0});
}
