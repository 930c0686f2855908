local function cheapest(cost, n)
  local t = {}
  for i = 0, n do
    t[i] = {}
    for j = 0, n do t[i][j] = {} end
  end
  t[0][0][0] = cost[0][0][0]
  for i = 0, n do
    for j = 0, n do
      for k = 0, n do
        if i > 0 or j > 0 or k > 0 then
          local best = 1000000000
          if i > 0 and t[i - 1][j][k] < best then best = t[i - 1][j][k] end
          if j > 0 and t[i][j - 1][k] < best then best = t[i][j - 1][k] end
          if k > 0 and t[i][j][k - 1] < best then best = t[i][j][k - 1] end
          t[i][j][k] = best + cost[i][j][k]
        end
      end
    end
  end
  return t[n][n][n]
end
local function work(n, rounds)
  local cost = {}
  for i = 0, n do
    cost[i] = {}
    for j = 0, n do cost[i][j] = {} end
  end
  local total, seed = 0, 17
  for round = 1, rounds do
    for i = 0, n do
      for j = 0, n do
        for k = 0, n do
          seed = (seed * 1103 + 12345) % 65536
          cost[i][j][k] = (seed // 256) % 9 + 1
        end
      end
    end
    total = total + cheapest(cost, n)
  end
  return total
end
print(work(30, 2))
