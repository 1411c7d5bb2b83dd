Variables {XY}
Terminals {ab}
Equation: XabY = YbaX
LinConstraint: [<= +1|X| -1|Y|, +0]
LinConstraint: [>= +1|X| -1|Y|, +0]
Auto(0)
