Variables {XY}
Terminals {ab}
Equation: X = Y
Reachability(1)
