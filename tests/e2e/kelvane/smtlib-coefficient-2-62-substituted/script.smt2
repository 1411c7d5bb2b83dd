; z3: sat, cvc5: sat
(declare-const x String)(declare-const y String)(assert (= x (str.++ y y)))(assert (>= (+ (str.len y) (* 4611686018427387904 (str.len x))) 1))(check-sat)
