/*
 * Checks which handlers the static message table calls, in what order and with what payload.
 * Handlers append a line of text to g_calls, and the delivery tests compare that list with the
 * expected sequence. The table outlives a single test while most handlers point at stack objects
 * of the test body, so the fixture empties it on both sides of each test. Removal finds its target
 * by handler equality, which is why several tests rebuild a handler instead of keeping it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/MessageCenter.h"
#include "engine/GameObject.h"

namespace {

// One list for all receivers, so the relative order of calls on different objects shows up too.
std::vector<std::string> g_calls;

class Listener {
  public:
    explicit Listener(std::string name) : name(std::move(name)) {}
    void OnMessage(const KeyValuesUpdate& kv) {
        // An update without an integer is logged as -1: REFRESH_RES with 50 gives
        // "lobby:10002:50", REFRESH_STAR alone gives "lobby:10003:-1".
        g_calls.push_back(name + ":" + std::to_string(kv.Key()) + ":" +
                          std::to_string(kv.IntValue().value_or(-1)));
    }
    // Takes the same argument as OnMessage, so on one object the two handlers differ by method
    // alone.
    void Other(const KeyValuesUpdate&) { g_calls.push_back(name + ":other"); }
    std::string name;
};

// A receiver whose lifetime the engine ends, unlike the stack listeners.
class ListeningComponent : public engine::Component {
    PL_COMPONENT(ListeningComponent)
  public:
    void OnMessage(const KeyValuesUpdate&) { g_calls.push_back("component"); }
};

class MessageCenterTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        MessageCenter::RemoveAllMsgListener();
        g_calls.clear();
    }
    void TearDown() override {
        MessageCenter::RemoveAllMsgListener();
        EngineTest::TearDown();
    }
};

TEST_F(MessageCenterTest, DeliversInRegistrationOrderOnItsChannelOnly) {
    Listener lobby("lobby"), game("game"), hint("hint");
    MessageCenter::AddMsgListener(MyMessageType::GAME_UI, {&lobby, &Listener::OnMessage});
    MessageCenter::AddMsgListener(MyMessageType::GAME_UI, {&game, &Listener::OnMessage});
    MessageCenter::AddMsgListener(MyMessageType::HINT_UI, {&hint, &Listener::OnMessage});
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, 50);
    // This overload takes a ready-made update and must reach the same chain as the key and value
    // form above.
    MessageCenter::SendMessage(MyMessageType::GAME_UI, KeyValuesUpdate(MyMessage::REFRESH_STAR));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"lobby:10002:50", "game:10002:50",
                                                 "lobby:10003:-1", "game:10003:-1"}));
    g_calls.clear();
    MessageCenter::SendMessage(12345, MyMessage::CLOSE);  // nobody listens
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MessageCenterTest, SameObjectAndMethodIsTheSameHandler) {
    Listener a("a"), b("b");
    MessageCenter::AddMsgListener(MyMessageType::GAME_UI, {&a, &Listener::OnMessage});
    MessageCenter::AddMsgListener(MyMessageType::GAME_UI, {&a, &Listener::OnMessage});
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    EXPECT_EQ(g_calls.size(), 2u);  // registered twice, called twice

    // A handler made again from the same pair removes one registration; other
    // objects and methods are different handlers.
    MessageCenter::RemoveMsgListener(MyMessageType::GAME_UI, {&b, &Listener::OnMessage});
    // Like the call for b, this matches nothing, so both registrations are still there when the
    // next line takes one.
    MessageCenter::RemoveMsgListener(MyMessageType::GAME_UI, {&a, &Listener::Other});
    MessageCenter::RemoveMsgListener(MyMessageType::GAME_UI, {&a, &Listener::OnMessage});
    g_calls.clear();
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:10001:-1"}));

    MessageCenter::RemoveMsgListener(MyMessageType::GAME_UI, {&a, &Listener::OnMessage});
    EXPECT_EQ(MessageCenter::dicMessages.count(MyMessageType::GAME_UI), 1u);  // entry stays
    // The count is checked first because indexing would create a missing entry.
    EXPECT_TRUE(MessageCenter::dicMessages[MyMessageType::GAME_UI].empty());
    // Removing from a channel that never had a listener must not leave an empty entry behind.
    MessageCenter::RemoveMsgListener(MyMessageType::HINT_UI, {&a, &Listener::OnMessage});
    EXPECT_EQ(MessageCenter::dicMessages.count(MyMessageType::HINT_UI), 0u);
}

TEST_F(MessageCenterTest, RemovalTakesTheLastEqualRegistration) {
    Listener a("a"), b("b");
    auto handlerA = DelMessageDelivery(&a, &Listener::OnMessage);
    MessageCenter::AddMsgListener(1, handlerA);
    MessageCenter::AddMsgListener(1, {&b, &Listener::OnMessage});
    MessageCenter::AddMsgListener(1, handlerA);
    // The chain is a, b, a. Taking the last match leaves a, b; taking the first would leave b, a
    // and fail the order below.
    MessageCenter::RemoveMsgListener(1, handlerA);
    MessageCenter::SendMessage(1, 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:7:-1", "b:7:-1"}));
}

TEST_F(MessageCenterTest, SendingWalksTheChainAsItWasWhenSendingBegan) {
    Listener late("late"), removed("removed");
    auto removedHandler = DelMessageDelivery(&removed, &Listener::OnMessage);
    // Only its address matters: together with the name "first" it identifies the lambda handler.
    int owner = 0;
    MessageCenter::AddMsgListener(
        1, DelMessageDelivery(&owner, "first", [&](const KeyValuesUpdate&) {
            g_calls.push_back("first");
            // Both changes happen in the middle of a send. The removed listener is still called in
            // this round, and the late one has to wait for the next.
            MessageCenter::RemoveMsgListener(1, removedHandler);
            MessageCenter::AddMsgListener(1, {&late, &Listener::OnMessage});
        }));
    MessageCenter::AddMsgListener(1, removedHandler);
    MessageCenter::SendMessage(1, 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "removed:2:-1"}));

    // The named lambda compares equal to one made again with the same name.
    MessageCenter::RemoveMsgListener(1, DelMessageDelivery(&owner, "first", nullptr));
    g_calls.clear();
    MessageCenter::SendMessage(1, 3);
    // The first send swapped removed for late, and first itself has just been taken out, so late
    // is alone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late:3:-1"}));
}

TEST_F(MessageCenterTest, ChannelAndAllRemoval) {
    Listener a("a");
    MessageCenter::AddMsgListener(1, {&a, &Listener::OnMessage});
    MessageCenter::AddMsgListener(2, {&a, &Listener::OnMessage});
    // Dropping a whole channel erases its entry, whereas removing its last handler one by one
    // leaves an empty one.
    MessageCenter::RemoveMsgListener(1);
    EXPECT_EQ(MessageCenter::dicMessages.count(1), 0u);
    MessageCenter::SendMessage(1, 5);
    MessageCenter::SendMessage(2, 5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:5:-1"}));
    MessageCenter::RemoveAllMsgListener();
    EXPECT_TRUE(MessageCenter::dicMessages.empty());
}

TEST_F(MessageCenterTest, HandlersOfDestroyedComponentsAreSkipped) {
    auto* go = engine::GameObject::Create("listener");
    auto* component = go->AddComponent<ListeningComponent>();
    MessageCenter::AddMsgListener(1, {component, &ListeningComponent::OnMessage});
    MessageCenter::SendMessage(1, 1);
    engine::Destroy(go);
    // Lets the destruction finish before the second send. The handler is never unregistered, so
    // the single "component" comes from the first send.
    engine::Loop::Step(1);
    MessageCenter::SendMessage(1, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"component"}));
}

TEST_F(MessageCenterTest, AnonymousHandlersEqualOnlyTheirCopies) {
    auto first = DelMessageDelivery::Anonymous([](const KeyValuesUpdate&) {});
    // Same body as the first lambda, yet a different handler: equality follows copying, not
    // content.
    auto second = DelMessageDelivery::Anonymous([](const KeyValuesUpdate&) {});
    auto copy = first;
    EXPECT_TRUE(first == copy);
    EXPECT_FALSE(first == second);
}

}  // namespace
