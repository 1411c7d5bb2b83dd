Variables {X}
Terminals {ab}
Equation: aX = Xa
Reachability(2)
