local function new_matrix(n)
  local m = {}
  for i = 0, n - 1 do m[i] = {} end
  return m
end
local function work(n, rounds)
  local a, b, c = new_matrix(n), new_matrix(n), new_matrix(n)
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      a[i][j] = ((i * 3 + j) % 10) * 0.5
      b[i][j] = ((i + j * 7) % 10) * 0.25
    end
  end
  local total = 0.0
  for round = 1, rounds do
    for i = 0, n - 1 do
      for j = 0, n - 1 do
        local s = round + 0.0
        for k = 0, n - 1 do s = s + a[i][k] * b[k][j] end
        c[i][j] = s
      end
    end
    for i = 0, n - 1 do total = total + c[i][(i * 7 + round) % n] end
  end
  return math.tointeger(math.floor(total * 8)) + math.tointeger(math.floor(c[n - 1][n - 1]))
end
print(work(60, 16))
