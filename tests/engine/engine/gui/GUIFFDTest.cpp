/*
 * Checks how a GUIFFD gets its grid and mover from an FFD_PARAM node, what a copy shares with its
 * source, and when the grid is written to the shared matrix texture. For the last, MatrixRenderer
 * brings a CountingManager, which makes CountingTextures, so a test can count writes without a
 * device. That test changes engine-wide state, the display's renderer and the shared texture, and
 * puts both back at its end.
 */
#include "engine/engine/gui/GUIFFD.h"

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFD_LinearMover.h"
#include "engine/engine/rendering/FFD_Spring.h"
#include "engine/engine/rendering/SharedTexture.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTexture2D.h"
#include "support/CpuTextureManager.h"
#include "support/NullRenderer.h"

namespace FFDParamTest {

using Engine::FFD;
using Engine::GUIFFD;

using GUITest::Parse;

// Counts the locks of the matrix texture: one per write of a grid's rows.
class CountingTexture final : public TestSupport::CpuTexture2D {
public:
    using CpuTexture2D::CpuTexture2D;
    // Never set back to zero; a test notes the value beforehand and compares differences.
    int locks = 0;

protected:
    // Counts first and then passes the call on, so a lock that fails is counted too and one that
    // succeeds still gives access to the texture's memory.
    bool lockImpl(const Rect& rect, Engine::LockFlags::Enumeration flags, std::int16_t level) override
    {
        ++locks;
        return CpuTexture2D::lockImpl(rect, flags, level);
    }
};

class CountingManager final : public TestSupport::CpuTextureManager {
public:
    using CpuTextureManager::CpuTextureManager;
    // Each 2D texture asked of this manager is a counting one; the cast of the shared matrix
    // texture in the last test depends on it.
    std::shared_ptr<Engine::Texture2D> NewTexture2D() override { return std::make_shared<CountingTexture>(GetRenderer()); }
};

class MatrixRenderer final : public TestSupport::NullRenderer {
public:
    MatrixRenderer()
        : NullRenderer(L"GUIFFD")
    {
        // There is no device to start, so the renderer declares itself initialised and supplies
        // its own texture manager.
        m_initialised = true;
        m_textureManager = std::make_shared<CountingManager>(this);
    }
    bool SupportsVertexTextureFormat(const Engine::TextureFormat::Enumeration& format) override
    {
        // RG16_F is the one format accepted for vertex textures; any other is turned down.
        return format == Engine::TextureFormat::RG16_F;
    }
};

TEST(GUIFFD, LoadMakesAGridAndAMover)
{
    GUIFFD fresh;
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_FALSE(fresh.Load(Parse(L"<FFD_PARAM><MOVER TYPE=\"LINEAR\"/></FFD_PARAM>")));
    EXPECT_FALSE(fresh.IsActive()) << "no FFD child: nothing changes";

    ASSERT_TRUE(fresh.Load(Parse(L"<FFD_PARAM><FFD CONTROL_PTS=\"4 3\"/></FFD_PARAM>")));
    EXPECT_TRUE(fresh.IsActive());
    ASSERT_TRUE(fresh.GetFFD());
    EXPECT_EQ(fresh.GetFFD()->GetControlPointsX(), 4);
    const auto spring = std::dynamic_pointer_cast<Engine::FFD_Spring>(fresh.GetMover());
    ASSERT_TRUE(spring) << "without MOVER: a spring mover";
    // The mover must work on the very grid that was just loaded, not on one of its own.
    EXPECT_EQ(spring->GetFFD(), fresh.GetFFD());

    // A template with a linear mover: its copy loads a new grid and clones the mover for it.
    GUIFFD linearTemplate;
    ASSERT_TRUE(linearTemplate.Load(Parse(L"<FFD_PARAM><FFD/><MOVER TYPE=\"LINEAR\"/></FFD_PARAM>")));
    GUIFFD copy(linearTemplate);
    // This node has no MOVER, yet the result is linear and not the default spring: the kind comes
    // from the template the record was copied from.
    ASSERT_TRUE(copy.Load(Parse(L"<FFD_PARAM><FFD CONTROL_PTS=\"5\"/></FFD_PARAM>")));
    const auto linear = std::dynamic_pointer_cast<Engine::FFD_LinearMover>(copy.GetMover());
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->GetFFD(), copy.GetFFD());
    // A single number counts for both directions: "5" gives five control points in Y as well.
    EXPECT_EQ(copy.GetFFD()->GetControlPointsY(), 5);

    // No FFD child: a copied record keeps the template's grid and mover kind.
    GUIFFD kept(linearTemplate);
    // Taken before Load, so that the comparison below shows the same grid object was kept and not
    // an equal one made anew.
    const auto grid = kept.GetFFD();
    // False means only that no grid was loaded; the record stays active with what it copied.
    EXPECT_FALSE(kept.Load(Parse(L"<FFD_PARAM/>")));
    EXPECT_TRUE(kept.IsActive());
    EXPECT_EQ(kept.GetFFD(), grid);
    EXPECT_TRUE(std::dynamic_pointer_cast<Engine::FFD_LinearMover>(kept.GetMover()));
}

TEST(GUIFFD, ACopyHasItsOwnGridAndMover)
{
    GUIFFD original;
    ASSERT_TRUE(original.Load(Parse(L"<FFD_PARAM><FFD/></FFD_PARAM>")));
    const GUIFFD copy(original);
    ASSERT_TRUE(copy.IsActive());
    EXPECT_FALSE(copy.IsAttached());
    EXPECT_NE(copy.GetFFD(), original.GetFFD());
    EXPECT_NE(copy.GetMover(), original.GetMover());
    // A copied mover still pointing at the original's grid would deform the wrong window.
    EXPECT_EQ(copy.GetMover()->GetFFD(), copy.GetFFD());

    // Different pointers alone do not prove a deep copy; moving one point of the copy shows that
    // the control points are separate as well.
    copy.GetFFD()->GetControlPoint(1, 1).current = cml::vector2f(40.0f, 50.0f);
    EXPECT_NE(original.GetFFD()->GetControlPoint(1, 1).current, cml::vector2f(40.0f, 50.0f));

    const GUIFFD none;
    // Copying a record without grid and mover must cope with both being null and give another
    // inactive one.
    const GUIFFD empty(none);
    EXPECT_FALSE(empty.IsActive());
    EXPECT_FALSE(empty.GetFFD() || empty.GetMover());
}

TEST(GUIFFD, PrepareAttachesOnceAndWritesTheRows)
{
    auto renderer = std::make_shared<MatrixRenderer>();
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    ASSERT_TRUE(display.InstallRenderer(renderer));
    // Drops a shared texture left from before, so that the one created next comes from the
    // renderer just installed.
    FFD::GetSharedMatrixTexture().reset();
    ASSERT_TRUE(FFD::CreateSharedMatrixTexture(64, 64));
    {
        // The inner block ends the lives of this pointer and of the deformation before the shared
        // texture is reset and the renderer uninstalled.
        const auto texture =
            std::dynamic_pointer_cast<CountingTexture>(FFD::GetSharedMatrixTexture()->GetTexture().lock());
        ASSERT_TRUE(texture);

        GUIFFD deformation;
        ASSERT_TRUE(deformation.Load(Parse(L"<FFD_PARAM><FFD/></FFD_PARAM>")));
        // Assigned ahead of PrepareMatrixTexture so that any lock made in taking the block falls
        // before the count starts.
        deformation.GetFFD()->SetMatrixTexture(FFD::GetSharedMatrixTexture());
        // Taking a block may clear it; count from here.
        const int before = texture->locks;
        deformation.PrepareMatrixTexture();
        EXPECT_TRUE(deformation.IsAttached());
        EXPECT_EQ(deformation.GetFFD()->GetMatrixTexture(), FFD::GetSharedMatrixTexture());
        // The grid writes its rows when it changed: the first call's second write and a call
        // with the lattice at rest find nothing new.
        EXPECT_EQ(texture->locks - before, 1);
        deformation.PrepareMatrixTexture();
        EXPECT_EQ(texture->locks - before, 1);
        // No control point has moved; the flag alone is enough to cause one more write, and that
        // write clears it again.
        deformation.GetFFD()->SetChanged(true);
        deformation.PrepareMatrixTexture();
        EXPECT_EQ(texture->locks - before, 2);
        EXPECT_FALSE(deformation.GetFFD()->IsChanged());
    }
    // The texture came from this renderer's manager, so it is let go while the renderer is still
    // installed.
    FFD::GetSharedMatrixTexture().reset();
    display.UninstallRenderer(renderer);
}

} // namespace FFDParamTest
