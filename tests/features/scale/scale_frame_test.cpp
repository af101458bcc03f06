// The scale's frames read as one weight: units, signs, the decimal comma, the marks of motion,
// several numbers in one piece, frames without digits and buffers of several frames.

#include "features/scale/scale_frame.h"

#include <gtest/gtest.h>

TEST(ScaleFrameTest, ReadsTheWeightOfTheLastFrameWithANumber)
{
    struct Case {
        const char* text;
        std::optional<ScaleReading> reading;
    };
    const std::vector<Case> cases {
        { "ST,GS,+  1.234kg\r\n", ScaleReading { 1234, true } },
        { "US,GS,+  1.234kg\r\n", ScaleReading { 1234, false } },
        { "M 1.5 lb\r\n", ScaleReading { 680, false } },
        { "1250 g\r\n", ScaleReading { 1250, true } },
        { "12 oz\r\n", ScaleReading { 340, true } },
        { "N -0,120 KG\r\n", ScaleReading { -120, true } },
        { "S 01 +1.234kg\r\n", ScaleReading { 1234, true } },
        { "S 01 1.234\r\n", ScaleReading { 1234, true } },
        { "0.0005 kg\r\n", ScaleReading { 1, true } },      // half a gram goes up
        { "-0.0005 kg\r\n", ScaleReading { -1, true } },    // and away from zero below it
        { "0.0004 kg\r\n", ScaleReading { 0, true } },
        { "1 lb\r\n", ScaleReading { 454, true } },         // 453.59237 g
        { "1.234 kg ?\r\n", ScaleReading { 1234, false } },
        { "MOTION 2.000kg\r\n", ScaleReading { 2000, false } },
        { "1.000kg,M\r\n", ScaleReading { 1000, false } },
        { "MAX 1.000kg\r\n", ScaleReading { 1000, true } },  // an M inside a word is no motion mark
        { "ST,GS,+  1.234kg\r\nST,GS,+  2.500kg\r\n", ScaleReading { 2500, true } },
        { "ST,GS,+  1.234kg\r\nOL ----\x03", ScaleReading { 1234, true } },  // overload frame after
        { "\x02ST\x01  0.750kg\x03", ScaleReading { 750, true } },
        { "OL ----\r\n", std::nullopt },
        { "", std::nullopt },
        { "\r\n\x03\r\n", std::nullopt },
        // Only closed frames: the frame still coming (or cut short) after the last end is not read.
        { "ST,GS,+  1", std::nullopt },
        { "ST,GS,+  2.000kg\r\nST,GS,+  1", ScaleReading { 2000, true } },
        { "US,GS,+  2.000kg\r\nST,GS,+  1.4", ScaleReading { 2000, false } },
        // A number has a digit before its decimal mark: a frame's tail is no weight.
        { ".480kg\r\n", std::nullopt },
        { ",480kg\r\n", std::nullopt },
        { "+ .5kg\r\n", std::nullopt },
        { "ST,GS,1.480kg\r\n", ScaleReading { 1480, true } },  // a comma between fields is no decimal mark
        { "ST,GS,+  1.480kg\r\n.480kg\r\n", ScaleReading { 1480, true } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseScaleFrame(QString::fromLatin1(c.text)), c.reading) << c.text;
}
