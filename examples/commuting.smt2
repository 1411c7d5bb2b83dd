; Two string constants that commute with a letter and with each other, one at least two long.
(set-logic QF_SLIA)
(declare-const x String)
(declare-const y String)
(assert (= (str.++ x "a" y) (str.++ y "a" x)))
(assert (= (str.++ x "b") (str.++ "b" x)))
(assert (>= (+ (str.len x) (str.len y)) 2))
(check-sat)
(get-model)
