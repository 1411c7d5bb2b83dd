Variables {XY}
Terminals {ab}
Equation: Xb = aY
Reachability(4294967295)
