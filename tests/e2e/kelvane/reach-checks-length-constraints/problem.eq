Variables {XY}
Terminals {ab}
Equation: X = Y
LinConstraint: [<= +1|X|, +0]
Reachability(1)
