/*
 * Three Qt style sheet strings, each kept as a static QString built with QStringLiteral and
 * applied by whichever widget sets it. The two group-box styles mirror each other: one draws its
 * gray 1px border on the left, top and right and puts its title at the top centre; the other draws
 * the left, right and bottom and puts its title at the bottom centre. The third makes a fixed-size
 * round push button.
 */
#pragma once

#include <QString>

// Shared style sheets of the diagram group boxes and the round button. Every source file that
// includes this header gets its own copy.

static const QString topTitleGroupStyle =
    QStringLiteral("\n"
                   "        QGroupBox {\n"
                   "            border: solid gray;\n"
                   "            border-width:1px 1px 0px 1px;\n"
                   "            margin-top:5px;\n"
                   "            height:20px;\n"
                   "        }\n"
                   "        QGroupBox::title {\n"
                   "            text-align: center;                     /* 标题居中 */\n"
                   "            subcontrol-origin: margin;              /* 标题位置相对于边缘 */\n"
                   "            subcontrol-position: top center;        /* 标题放在顶部中心 */\n"
                   "            margin-top: -3px;                       /* 向上移动5个像素 */\n"
                   "            padding: 0 3px;                         /* 调整填充 */\n"
                   "        }\n"
                   "    ");

// The top border width is 0px and the bottom one 1px, the reverse of topTitleGroupStyle, and the
// title sits in the bottom margin (8px) with 5px of padding on each side, where the top style uses
// a 5px margin and 3px of padding.
static const QString bottomTitleGroupStyle =
    QStringLiteral("\n"
                   "        QGroupBox {\n"
                   "            border: solid gray;\n"
                   "            border-width:0px 1px 1px 1px;\n"
                   "            margin-bottom:8px;\n"
                   "            height:20px;\n"
                   "        }\n"
                   "        QGroupBox::title {\n"
                   "            text-align: center;                     /* 标题居中 */\n"
                   "            subcontrol-origin: margin;              /* 标题位置相对于边缘 */\n"
                   "            subcontrol-position: bottom center;     /* 标题放在顶部中心 */\n"
                   "            margin-bottom: 0px;                     /* 向上移动5个像素 */\n"
                   "            padding: 0 5px;                         /* 调整填充 */\n"
                   "        }\n"
                   "    ");

// The border-radius of 40px is half of the 80px width and height, so the button is drawn as a
// circle; only the background colour changes on hover, while text colour, weight and size stay the
// same.
static const QString roundButtonStyle = QStringLiteral("\n"
                                                       "        QPushButton\n"
                                                       "        {\n"
                                                       "            border-radius: 40px;\n"
                                                       "            width: 80px;\n"
                                                       "            height: 80px;\n"
                                                       "            background-color: #33CCFF;\n"
                                                       "            color: white;\n"
                                                       "            font-weight: bold;\n"
                                                       "            font-size: 16px;\n"
                                                       "        }\n"
                                                       "\n"
                                                       "        QPushButton:hover\n"
                                                       "        {\n"
                                                       "            background-color: #3399FF;\n"
                                                       "        }\n"
                                                       "    ");
