Variables {X}
Terminals {ab}
Equation: Xab = baX
Reachability(3)
