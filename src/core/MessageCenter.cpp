/*
 * Keeps one list of handlers per channel in the static map dicMessages and calls them on the
 * sender's stack. There is no lock, so adding, removing and sending belong on one thread.
 */
#include "core/MessageCenter.h"

#include <algorithm>

void MessageCenter::AddMsgListener(int messageType, DelMessageDelivery handler) {
    // Equal handlers are not merged: one added twice is called twice and needs two removals.
    dicMessages[messageType].push_back(std::move(handler));
}

void MessageCenter::RemoveMsgListener(int messageType, const DelMessageDelivery& handler) {
    auto entry = dicMessages.find(messageType);
    if (entry == dicMessages.end()) return;
    auto& chain = entry->second;
    auto last = std::find(chain.rbegin(), chain.rend(), handler);
    // A reverse iterator's base() lies one element past it, hence the step with next. In the chain
    // A, B, A, removing A erases the third entry.
    if (last != chain.rend()) chain.erase(std::next(last).base());
}

void MessageCenter::RemoveMsgListener(int messageType) {
    dicMessages.erase(messageType);
}

void MessageCenter::RemoveAllMsgListener() {
    dicMessages.clear();
}

void MessageCenter::SendMessage(int messageType, const KeyValuesUpdate& kv) {
    auto entry = dicMessages.find(messageType);
    if (entry == dicMessages.end() || entry->second.empty()) return;
    // The chain as it stood when sending began.
    const std::vector<DelMessageDelivery> chain = entry->second;
    // A handler removed by an earlier one is still called in this round; one added now waits for
    // the next message.
    for (const auto& handler : chain) handler(kv);
}

void MessageCenter::SendMessage(int messageType, int msgName, std::any msgContent) {
    SendMessage(messageType, KeyValuesUpdate(msgName, std::move(msgContent)));
}
