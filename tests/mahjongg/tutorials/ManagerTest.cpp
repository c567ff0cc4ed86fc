/*
 * Checks how the tutorial manager fills its prefab pools from a loaded tree, how a second load
 * changes them, and what page turning returns when no pages were set up. The screen feeds XML to
 * the manager, and the tests look the finished prefabs up by name.
 */
#include "mahjongg/tutorials/TutorialManager.h"

#include "TutorialFixture.h"
#include "mahjongg/tutorials/IAction.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "mahjongg/tutorials/TutorialPoint.h"
#include "mahjongg/tutorials/TutorialPointTo.h"

namespace {

using TutorialTest::TutorialScreen;

TEST(TutorialManager, PrefabPoolsFillInOrderAndLaterElementsReplaceEarlierOnes)
{
    TutorialScreen screen;
    screen.Load(L"<T><PREFAB>"
                // Read after the points although written first: a page may name any of them.
                L"<PAGES><PAGE NAME=\"P\" DELAY=\"1\"><POINT_TO PREFAB=\"A\"/><ON_SHOW><ACTION PREFAB=\"X\"/></ON_SHOW></PAGE>"
                L"<PAGE NAME=\"Q\" PREFAB=\"P\"/></PAGES>"
                L"<POINT_TOS><POINT_TO NAME=\"A\"><GOAL PREFAB=\"G\"/></POINT_TO></POINT_TOS>"
                L"<POINTS><POINT NAME=\"G\" ABSOLUT=\"7 8\"/></POINTS>"
                L"<ACTIONS><ACTION NAME=\"X\" ANIMGOAL=\"ON\"/></ACTIONS>"
                L"</PREFAB></T>");
    const std::shared_ptr<Tutorial::TutorialPage> q = screen.manager->GetPagePrefab(L"Q");
    ASSERT_NE(q, nullptr);
    // Q has no content of its own, so the delay, the arrow and the action come from P. The arrow
    // in turn takes its goal from G, whose x of 7 shows that the whole chain was resolved.
    EXPECT_EQ(q->GetDelay(), 1.0f);
    ASSERT_EQ(q->GetArrows().size(), 1u);
    EXPECT_EQ(q->GetArrows()[0]->GetGoalArea().L, 7.0f);
    EXPECT_EQ(q->GetShowActions().size(), 1u);
    EXPECT_NE(screen.manager->GetActionPrefab(L"X"), nullptr);
    // Prefab names are case sensitive.
    EXPECT_EQ(screen.manager->GetPointPrefab(L"g"), nullptr);

    // A later file replaces what it names and leaves the rest.
    screen.Load(L"<T><PREFAB><PAGES><PAGE NAME=\"P\" DELAY=\"2\"/></PAGES></PREFAB></T>");
    EXPECT_EQ(screen.manager->GetPagePrefab(L"P")->GetDelay(), 2.0f);
    // Q is still the same object although the P it was built from has been replaced, and the pool
    // keeps 2 entries, not 3.
    EXPECT_EQ(screen.manager->GetPagePrefab(L"Q"), q);
    EXPECT_EQ(screen.manager->GetPagePool().size(), 2u);
}

TEST(TutorialManager, TurningPagesWithoutAStripIsRefused)
{
    TutorialScreen screen;
    // Both directions report the refusal as false, so a caller can turn pages without asking first
    // whether there are any.
    EXPECT_FALSE(screen.manager->nextPage());
    EXPECT_FALSE(screen.manager->prevPage());
}

} // namespace
